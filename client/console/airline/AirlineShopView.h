#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// What a web shop needs of its tab and browser. The window side implements it; the shop's logic stays
// headless. Texts are GBK.
class IAirlineShopView {
public:
    virtual ~IAirlineShopView() = default;

    // Makes the shop's tab the active page of its page control.
    virtual void ShowTab() = 0;
    // The tab's icon: index into the tab images; signedIn tells which of the shop's two it is.
    virtual void SetTabImage(int index, bool signedIn) = 0;
    virtual void Navigate(const QByteArray& url) = 0;
    virtual QByteArray LocationURL() const = 0;
    // Fills (name, value) pairs into the forms of the page shown now, all in one step and only when that
    // page's scheme, host and port are those of origin (an empty origin allows any page). Returns false
    // when the page is elsewhere. Throws std::runtime_error when the page does not answer.
    virtual bool FillForm(const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& origin) = 0;
    // Clicks the submit control (empty name: the first submit input of the first form, else submits the
    // first form), under the same origin rule. Throws std::runtime_error when there is no form or no
    // such element.
    virtual bool SubmitForm(const QByteArray& submitName, const QByteArray& origin) = 0;
};
