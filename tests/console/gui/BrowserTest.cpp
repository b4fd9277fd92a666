/*
 * Drives TBrowser with real pages from a local web server and checks what the page, the browser
 * and the server each saw. A test publishes its pages, navigates and waits for the load, then acts
 * through the browser's methods or by clicking elements from script. Results are read back from
 * the page with Eval, from the navigations a handler collected, or from the server's log of
 * requests. The engine works asynchronously, so a step that depends on a load or a handler call
 * waits for it first. The fixture gives each test its own server, parent widget and browser of
 * kind IE.
 */
#include "console/base/Gbk.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/browser/Browser.h"
#include "support/LocalWebServer.h"
#include "support/gui/BrowserWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWebEngineView>
#include <QWidget>

namespace {

// Limit in milliseconds for one visit in the cache test, so that a stalled load is given up and
// the next round can start.
constexpr int kRetryMs = 3000;

// Both forms have a field named pnr, which shows whether a fill reaches beyond the first form.
// Radio button A starts out checked and the check box unchecked, so a change to either can be
// seen. The last input of the first form has an id but no name.
const QByteArray kFormsPage = R"(<!DOCTYPE html><html><body>
<form id="f1" action="/submitted" method="get">
  <input name="pnr" id="pnr1">
  <input type="radio" name="kind" value="A" checked><input type="radio" name="kind" value="B" id="kindB">
  <select name="city" id="city"><option value="PEK">PEK</option><option value="SHA">SHA</option></select>
  <textarea name="note" id="note"></textarea>
  <input type="password" name="pwd" id="pwd">
  <input type="checkbox" name="agree" value="Y" id="agree">
  <input id="unnamed">
</form>
<form id="f2" action="/submitted" method="get"><input name="pnr" id="pnr2"></form>
</body></html>)";

class BrowserTest : public ::testing::Test {
protected:
    BrowserTest() { sheet.resize(800, 600); }

    // The page is published before the navigation, because the engine asks for it at once. The
    // body is sent as the bytes given, so contentType has to name their character set, as the GBK
    // page does. Callers assert the result, or later steps would act on the previous page.
    bool Load(const QByteArray& path, const QByteArray& body,
              const QByteArray& contentType = "text/html; charset=utf-8") {
        server.SetPage(path, body, contentType);
        return NavigateAndWait(browser, server.Url(QString::fromLatin1(path)));
    }
    // Reads the live value property, not the attribute from the HTML, so it shows what was filled
    // in or typed. The id is pasted into a quoted script string and must not contain a single
    // quote.
    QString Value(const char* id) {
        return Eval(browser, QStringLiteral("document.getElementById('%1').value").arg(QLatin1String(id)));
    }
    // Takes the result of RunScript as a boolean, where Value needs the text that Eval gives.
    bool Checked(const char* id) {
        return browser
            .RunScript(QStringLiteral("document.getElementById('%1').checked").arg(QLatin1String(id)))
            .toBool();
    }

    // Members are destroyed in reverse order: the browser goes before the sheet that is its parent
    // widget, and the server outlasts both.
    TLocalWebServer server;
    QWidget sheet;
    TBrowser browser{"IE", &sheet};
};

}  // namespace

TEST_F(BrowserTest, KindByNameWithFirefoxIgnoringCaseAndIeForAnythingElse) {
    EXPECT_EQ(browser.Kind, "IE");
    // One of the two engine pointers is set and the other is null, depending on the kind;
    // GetHandle gives the widget behind it.
    EXPECT_TRUE(browser.WebBrowser);
    EXPECT_FALSE(browser.MozillaBrowser);
    EXPECT_EQ(browser.GetHandle(), browser.WebBrowser.data());
    EXPECT_EQ(browser.GetHandle()->parentWidget(), &sheet);

    QWidget other;
    TBrowser mozilla("firefox", &other);
    EXPECT_EQ(mozilla.Kind, "FIREFOX");
    EXPECT_TRUE(mozilla.MozillaBrowser);
    EXPECT_FALSE(mozilla.WebBrowser);
    // Kind holds the recognised name, not the argument: "IE " with its blank gives "IE", and
    // "Mozilla" does not count as Firefox.
    for (const char* kind : {"", "Mozilla", "IE "}) EXPECT_EQ(TBrowser(kind, &other).Kind, "IE") << kind;
}

TEST_F(BrowserTest, NavigateKeepsTheAddressGivenAndTheEngineReportsWhereItIs) {
    EXPECT_TRUE(browser.URL.isEmpty());
    EXPECT_TRUE(browser.GetPageSource().isEmpty());  // no page yet
    EXPECT_FALSE(browser.GetActiveElement());
    server.SetPage("/a", "<html><body>a</body></html>");
    const QString url = server.Url("/a") + QString::fromUtf8("?name=张三");
    ASSERT_TRUE(NavigateAndWait(browser, url));
    // URL keeps the Chinese characters, in GBK, while the engine reports and requests them
    // percent-encoded as UTF-8: 张 becomes %E5%BC%A0 and 三 becomes %E4%B8%89.
    EXPECT_EQ(browser.URL, QStringToGbk(url));
    EXPECT_EQ(browser.GetLocationURL(), server.Url("/a").toLatin1() + "?name=%E5%BC%A0%E4%B8%89");
    EXPECT_EQ(server.RequestsFor("/a").last().Target, "/a?name=%E5%BC%A0%E4%B8%89");
}

TEST_F(BrowserTest, HistoryReloadAndTheEditCommandsByTheirStandardIds) {
    server.SetPage("/one", "<html><body>one</body></html>");
    server.SetPage("/two", "<html><body>two words</body></html>");
    // Two finished loads give the history one entry to go back to and one to go forward to. Each
    // later step also waits for its load, because the next one starts from the page it leaves.
    ASSERT_TRUE(NavigateAndWait(browser, server.Url("/one")));
    ASSERT_TRUE(NavigateAndWait(browser, server.Url("/two")));
    ASSERT_TRUE(WaitForLoadAfter(browser, [&] { browser.GoBack(); }));
    EXPECT_EQ(browser.GetLocationURL(), server.Url("/one").toLatin1());
    ASSERT_TRUE(WaitForLoadAfter(browser, [&] { browser.GoForward(); }));
    EXPECT_EQ(browser.GetLocationURL(), server.Url("/two").toLatin1());
    // Counted only now, since going back and forward may have asked the server as well. Refresh
    // has to add exactly one request, so it may not be answered from the cache.
    const int before = server.RequestsFor("/two").size();
    ASSERT_TRUE(WaitForLoadAfter(browser, [&] { browser.Refresh(); }));
    EXPECT_EQ(server.RequestsFor("/two").size(), before + 1);

    // The engine runs the edit commands only in a page that is on the screen.
    sheet.show();
    const QString selection = "window.getSelection().toString()";
    browser.ExecWB(99, 0);  // not an edit command
    EXPECT_EQ(Eval(browser, selection), "");
    // Select all; asked again until the view has come onto the screen.
    EXPECT_TRUE(WaitForEngine([&] {
        // Asking repeatedly does no harm: selecting everything again gives the same selection, the
        // whole text of the page.
        browser.ExecWB(17, 0);
        return Eval(browser, selection) == "two words";
    }));
}

TEST_F(BrowserTest, ClearIECacheEmptiesTheCacheOfTheSharedProfile) {
    // Only this page is published as cacheable. The visits to /other in between make each return
    // to it a new navigation.
    server.SetCacheablePage("/cached", "<html><body>cached</body></html>");
    server.SetPage("/other", "<html><body>other</body></html>");
    ASSERT_TRUE(NavigateAndWait(browser, server.Url("/cached")));
    ASSERT_TRUE(NavigateAndWait(browser, server.Url("/other")));
    ASSERT_TRUE(NavigateAndWait(browser, server.Url("/cached")));
    // This has to hold before the cache is cleared. Without a proven cache hit, a second request
    // later on would say nothing about ClearIECache.
    ASSERT_EQ(server.RequestsFor("/cached").size(), 1);  // the second visit came from the cache

    ClearIECache();
    // The cache empties in the engine's own time, and a load that runs meanwhile may stall until the next
    // navigation: visit again, a few seconds a visit, until one reaches the server.
    EXPECT_TRUE(WaitForEngine([&] {
        // The results of both navigations are ignored, because a visit that runs out of time just
        // leads to another round.
        NavigateAndWait(browser, server.Url("/other"), kRetryMs);
        NavigateAndWait(browser, server.Url("/cached"), kRetryMs);
        // The two requests are the very first visit and the first one after the cache was emptied.
        return server.RequestsFor("/cached").size() == 2;
    }));
}

TEST_F(BrowserTest, FillFormSetsEveryFieldOfThatNameInEveryForm) {
    // The page is loaded once for all cases, so fields filled by an earlier case keep their values
    // and can still be checked after the loop.
    ASSERT_TRUE(Load("/forms", kFormsPage));
    struct Case {
        const char* name;
        QByteArray value;
        // What FillForm should return, which is separate from whether the page changed: the radio
        // button below is set although the call returns false.
        bool result;
        const char* id;  // the field that shows the value
    };
    const Case cases[] = {
        {"pnr", "HX1234", true, "pnr1"},
        {"city", "SHA", true, "city"},
        {"note", Utf8ToGbk("张三 RT"), true, "note"},
        {"pwd", "secret", true, "pwd"},
        {"", "unnamed value", true, "unnamed"},  // an empty name matches the fields without a name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(browser.FillForm(c.name, c.value), c.result) << c.name;
        // The value goes in as GBK and is read back as Unicode, so the note case also covers the
        // conversion on the way into the page.
        EXPECT_EQ(Value(c.id), GbkToQString(c.value)) << c.name;
    }
    EXPECT_EQ(Value("pnr2"), "HX1234");  // the second form too

    // A radio button with that value is checked, but does not count as filled.
    EXPECT_FALSE(browser.FillForm("kind", "B"));
    EXPECT_TRUE(Checked("kindB"));
    // A check box is left alone; an unknown name fills nothing.
    EXPECT_FALSE(browser.FillForm("agree", "N"));
    // The value property of a check box is what it would send, not its state, so both are checked:
    // "N" must neither replace "Y" nor tick the box.
    EXPECT_EQ(Value("agree"), "Y");
    EXPECT_FALSE(Checked("agree"));
    EXPECT_FALSE(browser.FillForm("missing", "x"));
}

TEST_F(BrowserTest, FillFormWithoutAnyFormSetsTheFirstElementByNameOrIdAndReportsFalse) {
    // The element "code" can be found only by its id, while "code2" is the name of two inputs, of
    // which only the first in the document may change.
    ASSERT_TRUE(Load("/noform", R"(<html><body><input id="code"><input name="code2" id="second">
        <input name="code2" id="third"><p>"';</script></p></body></html>)"));
    EXPECT_FALSE(browser.FillForm("code", "X1"));
    EXPECT_EQ(Value("code"), "X1");
    EXPECT_FALSE(browser.FillForm("code2", "\"');</script><b>"));  // values never become script text
    // The value contains both kinds of quote, so whichever one delimits a script string, an
    // unescaped copy would end it early. The field has to hold the value character for character.
    EXPECT_EQ(Value("second"), "\"');</script><b>");
    EXPECT_EQ(Value("third"), "");
    EXPECT_FALSE(browser.FillForm("nothing", "Y"));
}

TEST_F(BrowserTest, SubmitFormClicksTheNamedElementOrTheFirstSubmitOrSubmitsTheFirstForm) {
    server.SetPage("/submitted", "<html><body>done</body></html>");
    // The query tells how the form was sent: go=Go is included only when the submit button itself
    // was clicked. The plain button stands before it, so taking the first button of the form would
    // be noticed.
    const QByteArray withSubmit =
        R"(<html><body><form action="/submitted" method="get"><input name="q" value="1">
        <input type="button" name="other" value="o"><input type="submit" id="go" name="go" value="Go">
        </form></body></html>)";
    // The field named submit hides the form's own submit() method, because named fields become
    // properties of the form element. Calling form.submit() would hit the field, yet the form
    // still has to be sent. The second form leads elsewhere and must not be chosen.
    const QByteArray withoutSubmit =
        R"(<html><body><form action="/submitted" method="get"><input name="q" value="2">
        <input name="submit" value="field"></form><form action="/elsewhere"></form></body></html>)";
    struct Case {
        QByteArray page, submitName, target;
    };
    const Case cases[] = {
        {withSubmit, "", "/submitted?q=1&go=Go"},
        {withSubmit, "go", "/submitted?q=1&go=Go"},
        {withoutSubmit, "", "/submitted?q=2&submit=field"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load("/form", c.page));
        // An empty submitName leaves the choice to SubmitForm. The first two cases have to end in
        // the same request, one by that choice and one by name.
        ASSERT_TRUE(WaitForLoadAfter(browser, [&] { browser.SubmitForm(c.submitName); }))
            << c.submitName.data();
        // The log grows from case to case, so only its last entry belongs to this one.
        EXPECT_EQ(server.RequestsFor("/submitted").last().Target, c.target);
    }

    // Loaded afresh, because the loop left the browser on /submitted, which has no form. A name
    // that is not found throws, although the page has a submit button that could have been used
    // instead.
    ASSERT_TRUE(Load("/form", withSubmit));
    EXPECT_THROW(browser.SubmitForm("nothere"), TBrowserError);
    ASSERT_TRUE(Load("/plain", "<html><body>no form</body></html>"));
    EXPECT_THROW(browser.SubmitForm(""), TBrowserError);
}

TEST_F(BrowserTest, SetActiveInputValueTypesIntoTheFocusedInputOrTextAreaOnly) {
    ASSERT_TRUE(Load("/inputs", R"(<html><body><input id="t"><textarea id="ta"></textarea>
        <button id="b">press</button><input type="checkbox" id="c"></body></html>)"));
    // Moves the focus by script and returns the browser's description of the element that then has
    // it. The description is kept by the caller and can be out of date by the time it is used.
    auto focus = [this](const char* id) {
        browser.RunScript(QStringLiteral("document.getElementById('%1').focus()").arg(QLatin1String(id)));
        return browser.GetActiveElement();
    };

    const auto input = focus("t");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->TagName, "INPUT");
    browser.SetActiveInputValue(input, "123#");
    EXPECT_EQ(Value("t"), "123#");

    const auto area = focus("ta");
    browser.SetActiveInputValue(area, "456");
    EXPECT_EQ(Value("ta"), "456");
    // The description still names the first input, but the text area has the focus now, so the
    // call must leave the input at "123#".
    browser.SetActiveInputValue(input, "789");  // no longer the focused element
    EXPECT_EQ(Value("t"), "123#");

    // A button can have the focus and be reported, but it takes no text; its caption has to stay
    // as it was.
    const auto button = focus("b");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->TagName, "BUTTON");
    browser.SetActiveInputValue(button, "1");
    EXPECT_EQ(Eval(browser, "document.getElementById('b').textContent"), "press");

    // A check box is an INPUT element too, so the tag name alone does not decide whether a value
    // may be typed.
    browser.SetActiveInputValue(focus("c"), "1");
    EXPECT_FALSE(Checked("c"));
    // Without an active element the call just has to return; an exception here would fail the
    // test.
    browser.SetActiveInputValue(std::nullopt, "1");
}

TEST_F(BrowserTest, PageSourceInThePagesOwnCharacterSetUpToThreeMebibytes) {
    ASSERT_TRUE(
        Load("/utf8", QString::fromUtf8("<!DOCTYPE html><html><body>旅客 张三</body></html>").toUtf8()));
    // The page was sent as UTF-8 and its source comes back as UTF-8 bytes.
    QByteArray source = browser.GetPageSource();
    EXPECT_TRUE(source.startsWith("<!DOCTYPE html><html>")) << source.constData();
    EXPECT_TRUE(source.contains(QString::fromUtf8("旅客 张三").toUtf8()));

    // The same text sent as GBK has to come back as GBK bytes, so the encoding of the source
    // follows the page and is not fixed.
    ASSERT_TRUE(
        Load("/gbk", "<html><body>" + Utf8ToGbk("旅客 张三") + "</body></html>", "text/html; charset=gbk"));
    source = browser.GetPageSource();
    EXPECT_TRUE(source.contains(Utf8ToGbk("旅客 张三"))) << source.constData();

    // The body alone is 4 * 1024 * 1024 = 4194304 bytes, so the page is longer than the limit and
    // its source has to be cut to exactly kPageSourceLimit.
    ASSERT_TRUE(Load("/big", "<html><body>" + QByteArray(4 * 1024 * 1024, 'x') + "</body></html>"));
    source = browser.GetPageSource();
    EXPECT_EQ(source.size(), TBrowser::kPageSourceLimit);
    // The page was sent without a head element, yet the source shows one: it is written out from
    // the parsed document, not copied from the bytes received.
    EXPECT_TRUE(source.startsWith("<html><head></head><body>xxx"));
}

TEST_F(BrowserTest, FormAndSourceOperationsDoNothingWithTheFirefoxKind) {
    QWidget other;
    TBrowser mozilla("FIREFOX", &other);
    // Published and loaded in two steps, because Load navigates the fixture's own browser and not
    // this one.
    server.SetPage("/forms", kFormsPage);
    ASSERT_TRUE(NavigateAndWait(mozilla, server.Url("/forms")));
    EXPECT_FALSE(mozilla.FillForm("pnr", "HX1234"));
    EXPECT_EQ(Eval(mozilla, "document.getElementById('pnr1').value"), "");
    EXPECT_TRUE(mozilla.GetPageSource().isEmpty());
    EXPECT_FALSE(mozilla.GetActiveElement());
    // The IE kind would submit the first form here, or throw on a page without one; this kind does
    // neither.
    EXPECT_NO_THROW(mozilla.SubmitForm(""));
}

TEST_F(BrowserTest,
       PseudoAddressesReachTheHandlerExactlyAsWrittenWithThePagesOriginAndTheEngineNeverLoadsThem) {
    // Declared before the handler is set, because the handler keeps a reference to this list and
    // adds each navigation it is told of.
    QList<TBrowserNavigation> seen;
    browser.SetBeforeNavigate2([&](TBrowser* sender, const TBrowserNavigation& navigation, bool&) {
        EXPECT_EQ(sender, &browser);
        seen.append(navigation);
    });
    const QByteArray page = QString::fromUtf8(R"(<html><body>
        <a id="cmd" href="cmd://RT ABC123">rt</a><a id="zh" href="cmd://RT 张三">zh</a>
        <a id="print" href="QKCLIENT:PRINTVOUCHER:12345">print</a><a id="page" href="/next">next</a>
        </body></html>)")
                                .toUtf8();
    ASSERT_TRUE(Load("/links", page));
    server.SetPage("/next", "<html><body>next</body></html>");
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    // Drops what the loading of /links itself reported, so that the indexes below start with the
    // first click.
    seen.clear();

    // The three clicks follow each other without waiting, so the checks by index also require that
    // the handler is called in the order of the clicks.
    for (const char* id : {"cmd", "zh", "print"})
        browser.RunScript(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
    ASSERT_TRUE(WaitForEngine([&] { return seen.size() >= 3; }));
    EXPECT_EQ(seen[0].Url, "cmd://RT ABC123");
    // The blank stays a blank, but the Chinese characters arrive percent-encoded as UTF-8.
    EXPECT_EQ(seen[1].Url, "cmd://RT %E5%BC%A0%E4%B8%89");
    // Compared in capitals, which leaves open how the engine writes the letter case of this
    // address.
    EXPECT_EQ(seen[2].Url.toUpper(), "QKCLIENT:PRINTVOUCHER:12345");
    for (const TBrowserNavigation& n : seen) EXPECT_EQ(n.Origin, origin);
    EXPECT_EQ(browser.GetLocationURL(), server.Url("/links").toLatin1());  // the page stayed

    // An ordinary link goes through the same handler, which may stop it.
    seen.clear();
    // The handler leaves its bool& alone, so the navigation goes ahead and the load can be waited
    // for.
    ASSERT_TRUE(
        WaitForLoadAfter(browser, [&] { browser.RunScript("document.getElementById('page').click()"); }));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().Url, server.Url("/next"));
    EXPECT_EQ(seen.last().Origin, origin);

    // The same page from another origin (another host name of the same server) reports that origin.
    ASSERT_TRUE(NavigateAndWait(browser, server.Url("/links", "localhost")));
    seen.clear();
    browser.RunScript("document.getElementById('cmd').click()");
    ASSERT_TRUE(WaitForEngine([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen[0].Origin, QStringLiteral("http://localhost:%1").arg(server.Port()));
    // The one request came from the ordinary link; none of the other clicks fetched /next.
    EXPECT_EQ(server.RequestsFor("/next").size(), 1);
}

TEST_F(BrowserTest, NewWindowsOpenWhereTheHandlerSaysOrAsAWindowOfTheirOwn) {
    server.SetPage("/opener", R"(<html><body><a id="w" target="_blank" href="/popup">w</a></body></html>)");
    server.SetPage("/popup", "<html><body>popup</body></html>");
    ASSERT_TRUE(NavigateAndWait(browser, server.Url("/opener")));

    QWidget tempSheet;
    TBrowser temp("IE", &tempSheet);
    browser.SetNewWindow2([&](TBrowser*, TBrowser*& target, bool&) { target = &temp; });
    // The wait is on temp, because the popup loads there and the opener stays on its page.
    ASSERT_TRUE(WaitForLoadAfter(temp, [&] { browser.RunScript("document.getElementById('w').click()"); }));
    EXPECT_EQ(temp.GetLocationURL(), server.Url("/popup").toLatin1());

    // Cancelled: nothing opens.
    browser.SetNewWindow2([&](TBrowser*, TBrowser*&, bool& cancel) { cancel = true; });
    const int before = server.RequestsFor("/popup").size();
    // There is no event to wait for when nothing opens. The proof comes further down, after a
    // later window has loaded: the count has then grown by one and not by two.
    browser.RunScript("window.open('/popup?cancelled')");

    // No handler: a window of its own, which its page may close.
    browser.SetNewWindow2(nullptr);
    browser.RunScript("window.open('/popup?own')");
    QWebEngineView* own = nullptr;
    ASSERT_TRUE(WaitForEngine([&] {
        // The view belongs to no TBrowser of the test, so it is looked up among the top-level
        // windows. The query "own" tells it from any other view.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = qobject_cast<QWebEngineView*>(w); view && view->url().query() == "own")
                own = view;
        return own != nullptr;
    }));
    EXPECT_EQ(server.RequestsFor("/popup").size(), before + 1);  // the cancelled one never asked
    // A QPointer turns null when its object is destroyed, so the wait below ends only once the
    // view is deleted, not when it is merely hidden.
    QPointer<QWebEngineView> guard(own);
    own->page()->runJavaScript("window.close()");
    EXPECT_TRUE(WaitForEngine([&] { return guard.isNull(); }));
}

TEST_F(BrowserTest, TheSessionCookieReachesEveryBrowser) {
    server.SetPage("/page", "<html><body>page</body></html>");
    // Set before the first navigation, so that the very first request already has to carry the
    // cookie.
    browser.SetCookie(server.Url("/").toLatin1(), "PHPSESSID", "s3ss10n");
    ASSERT_TRUE(NavigateAndWait(browser, server.Url("/page")));
    EXPECT_EQ(server.RequestsFor("/page").last().Header("Cookie"), "PHPSESSID=s3ss10n");

    QWidget other;
    // Of the other kind and never given the cookie itself, so the cookie has to come from a store
    // that both kinds share.
    TBrowser second("FIREFOX", &other);
    ASSERT_TRUE(NavigateAndWait(second, server.Url("/page")));
    // Makes sure that the last request belongs to the second browser. Had the page come from the
    // cache, the check below would look at the first browser's request again.
    ASSERT_EQ(server.RequestsFor("/page").size(), 2);
    EXPECT_EQ(server.RequestsFor("/page").last().Header("Cookie"), "PHPSESSID=s3ss10n");
    // Scripts of the page cannot read it.
    EXPECT_EQ(Eval(second, "document.cookie"), "");
}

// The bridge sees the pseudo-addresses of every frame of a page: a link or a script in a same-origin frame
// reports with the frame's own origin.
TEST_F(BrowserTest, PseudoAddressesFromFramesReachTheHandlerWithTheFramesOrigin) {
    QList<TBrowserNavigation> seen;
    browser.SetBeforeNavigate2(
        [&](TBrowser*, const TBrowserNavigation& navigation, bool&) { seen.append(navigation); });
    // Three ways to a pseudo-address: a link, a script that moves the frame itself, and a script
    // that moves the top page from inside the frame.
    server.SetPage("/inner", R"(<html><body><a id="c" href="cmd://RT FRAME1">c</a>
        <button id="b" onclick="location.href='cmd://RT FRAME2'">b</button>
        <button id="t" onclick="top.location.href='cmd://RT FRAME3'">t</button></body></html>)");
    ASSERT_TRUE(Load("/outer", R"(<html><body><iframe id="f" src="/inner"></iframe></body></html>)"));
    // Waits for the frame's last button, since only then can all three elements be clicked. An
    // empty object stands in for a contentDocument that is still null, and String() turns the
    // answer into the text that Eval returns.
    ASSERT_TRUE(WaitForEngine([&] {
        return Eval(browser,
                    "String(!!(document.getElementById('f').contentDocument || {}).getElementById && "
                    "!!document.getElementById('f').contentDocument.getElementById('t'))") == "true";
    }));
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    seen.clear();
    for (const char* id : {"c", "b", "t"}) {
        SCOPED_TRACE(id);
        // Only entries added after this click count, so an address reported by an earlier click
        // cannot end the wait.
        const qsizetype before = seen.size();
        browser.RunScript(
            QStringLiteral("document.getElementById('f').contentDocument.getElementById('%1').click()")
                .arg(QLatin1String(id)));
        ASSERT_TRUE(WaitForEngine([&] {
            for (qsizetype i = before; i < seen.size(); ++i)
                if (seen[i].Url.startsWith("cmd:")) return true;
            return false;
        }));
    }
    QStringList urls;
    for (const TBrowserNavigation& n : seen) {
        // The handler is told of ordinary navigations too, so the list is reduced to the
        // pseudo-addresses before their order is compared.
        if (!n.Url.startsWith("cmd:")) continue;
        urls << n.Url;
        EXPECT_EQ(n.Origin, origin);
    }
    EXPECT_EQ(urls, (QStringList{"cmd://RT FRAME1", "cmd://RT FRAME2", "cmd://RT FRAME3"}));
    EXPECT_EQ(browser.GetLocationURL(), server.Url("/outer").toLatin1());

    // A frame from another origin reports its own origin, which the handler's origin check then sees.
    server.SetPage("/auto", "<html><body><script>location.href = 'cmd://RT AUTO';</script></body></html>");
    server.SetPage("/outer2", QStringLiteral(R"(<html><body><iframe src="%1"></iframe></body></html>)")
                                  .arg(server.Url("/auto", "localhost"))
                                  .toUtf8());
    seen.clear();
    ASSERT_TRUE(NavigateAndWait(browser, server.Url("/outer2")));
    ASSERT_TRUE(WaitForEngine([&] {
        for (const TBrowserNavigation& n : seen)
            if (n.Url == "cmd://RT AUTO") return true;
        return false;
    }));
    for (const TBrowserNavigation& n : seen)
        if (n.Url == "cmd://RT AUTO")
            EXPECT_EQ(n.Origin, QStringLiteral("http://localhost:%1").arg(server.Port()));
}

// A new window asked for with a pseudo-address goes to the browser the new-window handler names, whose
// before-navigate handler gets the address as written and the opener's origin.
TEST_F(BrowserTest, PseudoAddressesOfNewWindowsReachTheBrowserThatTakesThem) {
    QWidget tempSheet;
    TBrowser temp("IE", &tempSheet);
    browser.SetNewWindow2([&](TBrowser*, TBrowser*& target, bool&) { target = &temp; });
    QList<TBrowserNavigation> seen;
    // The handler is set on temp and not on the opener, so an entry in seen proves that the
    // address went to the browser named as target.
    temp.SetBeforeNavigate2(
        [&](TBrowser*, const TBrowserNavigation& navigation, bool&) { seen.append(navigation); });
    // The raw string needs the HTML delimiter: the page contains )" after NEW2', which would end a
    // plain R"( string.
    ASSERT_TRUE(Load("/opener", R"HTML(<html><body><a id="blank" target="_blank" href="cmd://RT NEW1">n</a>
        <button id="open" onclick="window.open('cmd://RT NEW2')">o</button></body></html>)HTML"));
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    for (const auto& [id, url] : {std::pair{"blank", "cmd://RT NEW1"}, std::pair{"open", "cmd://RT NEW2"}}) {
        SCOPED_TRACE(id);
        browser.RunScript(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
        // The init-capture url = url gives the lambda a variable of its own, since before C++20 a
        // structured binding cannot be captured by a lambda.
        ASSERT_TRUE(WaitForEngine([&, url = url] {
            for (const TBrowserNavigation& n : seen)
                if (n.Url == url) return true;
            return false;
        }));
        for (const TBrowserNavigation& n : seen)
            if (n.Url == url) EXPECT_EQ(n.Origin, origin);
    }
    EXPECT_EQ(browser.GetLocationURL(), server.Url("/opener").toLatin1());
}
