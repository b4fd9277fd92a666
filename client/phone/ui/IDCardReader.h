#pragma once

#include "console/ui/console/SingleWindow.h"
#include "phone/IDCardData.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class IPhoneDesk;
class TTermbLibrary;

// The identity-card window: reads the holder's card through the reader library at every showing and on
// "读卡", shows the nine fields and the photo, opens the car-rental orders for the holder, and uploads the
// card to the agency's server on "保存".
class TfrmIDCard : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmIDCard(QWidget* parent = nullptr);
    ~TfrmIDCard() override;

    // The desk the holder's car orders open in and the card is uploaded through.
    void BindToDesk(IPhoneDesk& desk);

    QLineEdit *edName = nullptr, *edSex = nullptr, *edNation = nullptr, *edBirthday = nullptr,
              *edIDNo = nullptr, *edAddress = nullptr, *edDepartment = nullptr, *edStartDate = nullptr,
              *edEndDate = nullptr;
    // The reader's port: serial 1 to 16, USB 1001 to 1006.
    QLineEdit* Edit10 = nullptr;
    QFrame* PhotoPanel = nullptr;
    QLabel* imgPhoto = nullptr;
    QPushButton *btnRead = nullptr, *btnSave = nullptr;

    // Where the reader library is looked for before the system's paths; the program's folder when empty.
    QStringList LibraryFolders;

    void btnReadClick();
    void btnSaveClick();
    // The photo of the last read (null until a read succeeded).
    const QImage& Photo() const { return photo; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadCard();
    void UploadCard();
    void ShowHolder();
    void OpenCarOrders();
    void Say(const QString& text);

    IPhoneDesk* desk = nullptr;
    std::unique_ptr<TTermbLibrary> library;
    QString programFolder;
    TIDCardFields fields;
    QImage photo;
};

extern TfrmIDCard* frmIDCard;
