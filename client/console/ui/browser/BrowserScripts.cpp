/*
 * Builds the script texts that the browser host runs in its pages. Each script is a constant
 * function body that reads its inputs from the single parameter a, and Call turns body and inputs
 * into one expression. The three installed scripts work together in the page: the open hook sends
 * an event to the bridge, the load reporter calls or messages it, and the bridge passes everything
 * to the web channel. The operation scripts run once per request and return a result object; two
 * of them share the remembered element on window.
 */
#include "console/ui/browser/BrowserScripts.h"

#include "console/bridge/PseudoUrl.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// "(function (a) {body})(<arguments as JSON>)"
QString Call(const QByteArray& body, const QJsonObject& arguments = {}) {
    // JSON is also a valid script literal, so quotes or line breaks in a value stay inside its
    // string. Without arguments the text ends in "({})", so a is an object there too.
    return QStringLiteral("(function (a) {") + QString::fromUtf8(body) + QStringLiteral("})(") +
           QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)) + QStringLiteral(")");
}

// The first element of the document whose name or id attribute is a.name (like the engine's "all" item).
const char kFindNamed[] = R"JS(
    function findNamed(name) {
        var all = document.getElementsByTagName('*');
        for (var i = 0; i < all.length; i++)
            if (all[i].getAttribute('name') === name || all[i].getAttribute('id') === name) return all[i];
        return null;
    }
)JS";

// Reports made before the channel has answered wait in pending and are replayed in their order
// once bridge is set. connect runs at once and again at DOMContentLoaded, in case the transport
// was not there yet; connecting prevents a second channel. asReported encodes whole runs of
// non-ASCII characters, because encodeURIComponent throws on half of a surrogate pair; "é" becomes
// "%C3%A9".
const char kBridge[] = R"JS(
    var prefixes = a.prefixes.map(function (p) { return p.toLowerCase(); });
    var isTop = self === top;
    var bridge = null, connecting = false, pending = [];
    function isPseudo(url) {
        var lower = String(url).toLowerCase();
        return prefixes.some(function (p) { return lower.startsWith(p); });
    }
    // As the engine reports addresses: non-ASCII percent-encoded as UTF-8.
    function asReported(url) {
        return String(url).replace(/[^\x00-\x7F]+/g, encodeURIComponent);
    }
    function deliver(kind, url, origin, html) {
        if (!bridge) return pending.push([kind, url, origin, html]);
        if (kind === 'open') bridge.openWindow(url, origin);
        else if (kind === 'loaded') bridge.loaded(url, origin, html);
        else bridge.navigate(url, origin);
    }
    // Only the top document holds the channel; a frame hands its addresses to it, and the top takes the
    // frame's origin as the engine reports it for the message, never a claim of the frame.
    function send(kind, url) {
        if (isTop) return deliver(kind, url, self.origin);
        try { top.postMessage({qkclientBridge: kind, url: url}, '*'); } catch (err) {}
    }
    function connect() {
        if (!isTop || connecting || typeof qt === 'undefined' || !qt.webChannelTransport) return;
        connecting = true;
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.qkclient;
            pending.splice(0).forEach(function (p) { deliver(p[0], p[1], p[2], p[3]); });
        });
    }
    if (typeof navigation === 'undefined') return;
    connect();
    document.addEventListener('DOMContentLoaded', connect);
    if (isTop) {
        // Load reports of the frame-load script: the top's own directly, its frames' through messages
        // whose address must lie on the origin the engine reports for the sender.
        self.qkclientReportLoad = function (url, html) { deliver('loaded', url, self.origin, html); };
        window.addEventListener('message', function (e) {
            var d = e.data;
            if (d && d.qkclientBridge === 'loaded') {
                if (typeof d.url === 'string' && typeof d.html === 'string' && e.source && e.source !== self &&
                    e.source.top === self && d.url.startsWith(e.origin + '/'))
                    deliver('loaded', d.url, e.origin, d.html);
                return;
            }
            if (!d || (d.qkclientBridge !== 'navigate' && d.qkclientBridge !== 'open') ||
                typeof d.url !== 'string' || !isPseudo(d.url))
                return;
            deliver(d.qkclientBridge, d.url, e.origin);
        });
    }
    navigation.addEventListener('navigate', function (e) {
        // Only the engine's own events: a page cannot fake one, and navigations it may not stop stay
        // with the engine, which refuses these schemes.
        if (!e.isTrusted || !e.cancelable || !isPseudo(e.destination.url)) return;
        e.preventDefault();
        send('navigate', e.destination.url);
    });
    // A new window never reaches this document's navigations: a link that opens one, and window.open
    // (reported by the page-world part below), hand their pseudo-address over as a new window's.
    document.addEventListener('click', function (e) {
        var link = e.target && e.target.closest ? e.target.closest('a[href]') : null;
        if (!link || e.defaultPrevented) return;
        var target = String(link.getAttribute('target') || '').toLowerCase();
        if (target === '' || target === '_self' || target === '_top' || target === '_parent') return;
        if (target !== '_blank' && window.frames[target]) return;
        var href = link.getAttribute('href');
        if (!isPseudo(href)) return;
        e.preventDefault();
        send('open', asReported(href));
    }, true);
    document.addEventListener('qkclient-open', function (e) {
        if (typeof e.detail === 'string' && isPseudo(e.detail)) send('open', asReported(e.detail));
    });
)JS";

// The page-world part: window.open with a pseudo-address opens nothing and is reported to the bridge.
const char kOpenHook[] = R"JS(
    var open = window.open;
    var prefixes = a.prefixes.map(function (p) { return p.toLowerCase(); });
    window.open = function (url) {
        var text = url === undefined || url === null ? '' : String(url);
        var lower = text.toLowerCase();
        if (prefixes.some(function (p) { return lower.startsWith(p); })) {
            document.dispatchEvent(new CustomEvent('qkclient-open', {detail: text}));
            return null;
        }
        return open.apply(this, arguments);
    };
)JS";

// Every document (frames too) reports its address and markup once it has loaded: the engine itself tells
// the host only of the top document's loads.
const char kFrameLoads[] = R"JS(
    window.addEventListener('load', function () {
        var d = document, s = '';
        if (d.doctype) s = new XMLSerializer().serializeToString(d.doctype);
        if (d.documentElement) s += d.documentElement.outerHTML;
        if (s.length > a.max) s = s.substring(0, a.max);
        if (self === top) {
            if (typeof self.qkclientReportLoad === 'function') self.qkclientReportLoad(String(location.href), s);
        } else {
            try { top.postMessage({qkclientBridge: 'loaded', url: String(location.href), html: s}, '*'); } catch (err) {}
        }
    });
)JS";

// Without a form the result is false even when an element took the value. With forms, the result
// turns true only through a field of valueTypes: checking a matching radio button alone leaves it
// false, and a radio button with another value is left as it is. Names must match in case. An
// exception ends the loop quietly, and the result then tells what had been filled up to that
// point.
const char kFillForm[] = R"JS(
    var forms = document.getElementsByTagName('FORM');
    if (forms.length === 0) {
        try {
            var named = findNamed(a.name);
            if (named) named.value = a.value;
        } catch (err) {}
        return {ok: true, value: false};
    }
    var filled = false;
    var valueTypes = ['SELECT-ONE', 'SELECT-MULTIPLE', 'TEXT', 'PASSWORD', 'TEXTAREA'];
    try {
        for (var f = 0; f < forms.length; f++) {
            var elements = forms[f].elements;
            for (var i = 0; i < elements.length; i++) {
                var e = elements[i];
                if (e.name !== a.name) continue;
                var type = String(e.type || '').toUpperCase();
                if (valueTypes.indexOf(type) >= 0) {
                    e.value = a.value;
                    filled = true;
                } else if (type === 'RADIO' && e.value === a.value) {
                    e.checked = true;
                }
            }
        }
    } catch (err) {}
    return {ok: true, value: filled};
)JS";

// A given name is looked up in the whole document, not just in forms. With an empty name, only an
// INPUT of type submit is clicked; a form without one goes to the prototype's submit, which,
// unlike a click, raises no submit event and runs no field validation.
const char kSubmitForm[] = R"JS(
    try {
        if (a.name !== '') {
            var named = findNamed(a.name);
            if (!named) return {ok: false, error: 'no element named ' + a.name};
            named.click();
            return {ok: true, value: true};
        }
        var form = document.forms[0];
        if (!form) return {ok: false, error: 'the page has no form'};
        for (var i = 0; i < form.elements.length; i++) {
            var e = form.elements[i];
            if (String(e.tagName).toUpperCase() === 'INPUT' && String(e.type).toUpperCase() === 'SUBMIT') {
                e.click();
                return {ok: true, value: true};
            }
        }
        // The prototype's submit: a field named "submit" must not hide it.
        HTMLFormElement.prototype.submit.call(form);
        return {ok: true, value: true};
    } catch (err) {
        return {ok: false, error: String(err)};
    }
)JS";

// An element cannot be handed to the host, so it stays on window and the host gets a number for
// it. The number grows with each call: after a first call returned 1 and a second 2, setting a
// value with 1 does nothing, even if both calls found the same element.
const char kActiveElement[] = R"JS(
    var e = document.activeElement;
    if (!e) return {ok: true, value: null};
    window.qkActiveElement = e;
    window.qkActiveElementId = (window.qkActiveElementId || 0) + 1;
    return {ok: true, value: {id: window.qkActiveElementId, tagName: e.tagName, type: String(e.type || '')}};
)JS";

// A stale number or another kind of element is no error: the result is ok with the value false.
// The tag name is put in upper case first because XHTML documents keep it as written.
const char kSetActiveInputValue[] = R"JS(
    var e = window.qkActiveElement;
    if (!e || window.qkActiveElementId !== a.id) return {ok: true, value: false};
    var tag = String(e.tagName).toUpperCase();
    if (tag !== 'INPUT' && tag !== 'TEXTAREA') return {ok: true, value: false};
    e.value = a.text;
    return {ok: true, value: true};
)JS";

// The doctype is not part of documentElement, so it is serialised separately and put in front. The
// limit counts UTF-16 units of the script string, not bytes in the page's character set, and cuts
// at the end.
const char kPageSource[] = R"JS(
    var d = document, s = '';
    if (d.doctype) s = new XMLSerializer().serializeToString(d.doctype);
    if (d.documentElement) s += d.documentElement.outerHTML;
    if (s.length > a.max) s = s.substring(0, a.max);
    return {ok: true, value: {charset: d.characterSet, html: s}};
)JS";

// findNamed is put into the same function as the body, so the body can call it and it leaves no
// global name behind.
QString WithFindNamed(const char* body, const QJsonObject& arguments) {
    return Call(QByteArray(kFindNamed) + body, arguments);
}

}  // namespace

namespace BrowserScripts {

QString Bridge() {
    // Qt's WebChannel module carries this resource. It defines the QWebChannel constructor that
    // kBridge calls, so both must end up in the same function.
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelScript.open(QIODevice::ReadOnly);
    QJsonArray prefixes;
    for (const QByteArray& prefix : PseudoUrlPrefixes()) prefixes.append(QString::fromLatin1(prefix));
    // The channel library goes inside the function too, so nothing of it is left in the world's globals.
    return Call(channelScript.readAll() + kBridge, {{"prefixes", prefixes}});
}

QString OpenHook() {
    QJsonArray prefixes;
    // This list must be the one Bridge gets. The hook swallows a matching window.open, and the
    // bridge checks the address against its own prefixes again before it reports it; an address
    // known only to the hook would vanish without a report.
    for (const QByteArray& prefix : PseudoUrlPrefixes()) prefixes.append(QString::fromLatin1(prefix));
    return Call(kOpenHook, {{"prefixes", prefixes}});
}

QString FrameLoads(int maxChars) {
    // Works only beside the bridge, which supplies qkclientReportLoad in the top document and
    // listens there for the messages of frames. Without it a load goes unreported and raises no
    // error.
    return Call(kFrameLoads, {{"max", maxChars}});
}

QString FillForm(const QString& name, const QString& value) {
    return WithFindNamed(kFillForm, {{"name", name}, {"value", value}});
}

QString SubmitForm(const QString& name) {
    // With an empty name the script takes the first form and findNamed is not called.
    return WithFindNamed(kSubmitForm, {{"name", name}});
}

QString ActiveElement() {
    return Call(kActiveElement);
}

QString SetActiveInputValue(int elementId, const QString& text) {
    // elementId is the number that the latest ActiveElement script returned in this document.
    return Call(kSetActiveInputValue, {{"id", elementId}, {"text", text}});
}

QString PageSource(int maxChars) {
    // The value is an object of charset and html, so that the caller can encode the text back into
    // the page's own character set.
    return Call(kPageSource, {{"max", maxChars}});
}

}  // namespace BrowserScripts
