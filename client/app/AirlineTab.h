#pragma once

#include "console/airline/AirlineShopView.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QTabWidget;
class QWidget;
class TAirlineWeb;
class TBrowser;
class TClientServices;
class TWebTabs;

// The tab of an airline web shop in the main window's page control: a sheet captioned with the shop's
// name, its browser of the engine kind EMBED_BROWSER names at that moment, the signed-in state as the
// tab's icon. Every loaded document of the browser (frames too) goes to the shop.
class TAirlineTab : public QObject, public IAirlineShopView {
    Q_OBJECT
public:
    // newWindowSheet: the tab to bring forward when the shop opens a new window (none: stay);
    // newWindowBrowser: the browser that takes the new window (none: the shop's own).
    TAirlineTab(TAirlineWeb& shop, QTabWidget* pageControl, QWidget* newWindowSheet,
                TBrowser* newWindowBrowser);
    // Frees the browser, then the sheet.
    ~TAirlineTab() override;

    QPointer<QTabWidget> PageControl;
    QPointer<QWidget> Sheet;
    QPointer<QWidget> NewWindowSheet;
    TBrowser* Browser = nullptr;
    QPointer<TBrowser> NewWindowBrowser;

    void ShowTab() override;
    void SetTabImage(int index, bool signedIn) override;
    void Navigate(const QByteArray& url) override;
    QByteArray LocationURL() const override;
    bool FillForm(const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& origin) override;
    bool SubmitForm(const QByteArray& submitName, const QByteArray& origin) override;

private:
    bool RunAtOrigin(const QString& body, const QByteArray& origin);

    TAirlineWeb& shop;
};

// The tab of a shop in the main window (its page control, new windows to the temporary tab), made through
// the factory the desk gave the shop when the shop has none.
void EnsureAirlineTab(TAirlineWeb& shop);
// A request for a shop, in the fixed order: the tab made when missing, shown, then the PNR query when the
// shop is signed in, else the sign-in (which opens pnr afterwards). False when the shop refused (busy).
bool OpenAirlineShop(TAirlineWeb& shop, const QByteArray& pnr);
// The shop's browser when page is one of the shops' tabs, else null.
TBrowser* AirlineTabBrowser(QWidget* page);
// Wires the eleven shops into the main window (window, its page control, the tab that takes the shops' new
// windows): their tabs' factory, the "AIRLINEWEB:" pages' requests, the tab change and double click, the
// session log and message boxes.
void ConnectAirlineWebs(QWidget& window, QTabWidget* pageControl, QWidget* newWindowSheet,
                        TClientServices& services, TWebTabs& webTabs);
