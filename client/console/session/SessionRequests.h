#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <exception>
#include <optional>

class TMultipartForm;
class TSessionState;

// A customer found by phone number.
struct TPersonInfo {
    QByteArray UserID;
    QByteArray Name;
    QByteArray Gender;
    QByteArray Company;
    QByteArray PhoneList;
    QByteArray Address;
    QByteArray Points;

    // The customer a reply of the person lookup names (its character set converted as the server's
    // replies are).
    static TPersonInfo FromReply(const QByteArray& reply);
};

// The session's requests to the agency server other than the command relay: login, news, offices,
// customer lookup, payment-order notices, itinerary command and identity-card upload. Works on the state of
// its session.
class TSessionRequests {
public:
    explicit TSessionRequests(TSessionState& session) : session(session) {}

    bool Login(const QByteArray& user, const QByteArray& password, QByteArray& message);
    void GetLoginNews(QByteArray& text);
    std::optional<QList<QByteArray>> GetPidOffices();
    bool GetPersonInfo(const QByteArray& mobile, TPersonInfo& info);
    void PnrWinOperate(const QByteArray& orderId, QByteArray& reply);
    void PnrWinSetAmount(const QByteArray& orderId, const QByteArray& pnr, const QByteArray& amount,
                         QByteArray& reply);
    void PnrWinSetRemit(const QByteArray& orderId, const QByteArray& pnr, const QByteArray& drawResult,
                        const QByteArray& description, QByteArray& reply);
    void VoucherCommand(int form, const QByteArray& value, const QByteArray& language, QByteArray& reply);
    void UploadIDCard(const TMultipartForm& form, QByteArray& reply);

    // The itinerary command text of a form (1 and 2: ticket number with ET=Y / ET=N, 3: record locator);
    // empty for any other form.
    static QByteArray VoucherCommandText(int form, const QByteArray& value, const QByteArray& language);

private:
    QByteArray Address(const QByteArray& path) const;
    QByteArray Get(const QByteArray& address);
    void ShowNotices(const QByteArray& message);
    // Logs "错误:" + the failure text (and shows it on the console when asked), then drops the connection.
    void ReportFailure(const std::exception& failure, bool showOnConsole);
    static QHash<QByteArray, QByteArray> OfficeTags(const QByteArray& body);

    TSessionState& session;
};
