#pragma once

#include "console/base/Gbk.h"
#include "console/ui/browser/Browser.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <functional>

// Waits for the browser engine, which works in its own processes. The limits only end a test that would
// otherwise hang; nothing asserts on how long anything took.
constexpr int kEngineWaitMs = 60000;

// Navigates and waits until the page has loaded; false when it did not load.
inline bool NavigateAndWait(TBrowser& browser, const QString& url, int waitMs = kEngineWaitMs) {
    QSignalSpy loaded(browser.Page(), &QWebEnginePage::loadFinished);
    browser.Navigate(QStringToGbk(url));
    return loaded.wait(waitMs) && loaded.first().first().toBool();
}

// Runs the action (a click, a submit) and waits for the load it starts.
inline bool WaitForLoadAfter(TBrowser& browser, const std::function<void()>& action) {
    QSignalSpy loaded(browser.Page(), &QWebEnginePage::loadFinished);
    action();
    return loaded.wait(kEngineWaitMs) && loaded.first().first().toBool();
}

inline bool WaitForEngine(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kEngineWaitMs);
}

// The value of a script in the page, as text.
inline QString Eval(TBrowser& browser, const QString& script) {
    return browser.RunScript(script).toString();
}
