#pragma once

#include <QString>

// The JavaScript that the browser host runs in its own script world of a page. Values reach a script as
// one JSON argument, never as script text. Every script except the bridge evaluates to an object
// {ok: true, value: ...} or {ok: false, error: "..."}.
namespace BrowserScripts {

// Installed into every document of a bridged page (frames too): stops navigations to the pseudo-addresses
// and hands each one with the origin of the document that asked to the object "qkclient" of the page's
// web channel (frames through their top document); new windows asked for with a pseudo-address go there
// as new windows.
QString Bridge();
// Installed in the page's own world beside the bridge: window.open with a pseudo-address is reported to
// the bridge instead of opening a window.
QString OpenHook();

// Installed on request beside the bridge (same world, frames too): each document reports its address and
// markup (at most maxChars characters) through the bridge when it has loaded.
QString FrameLoads(int maxChars);

// The operations of the browser host; see TBrowser.
QString FillForm(const QString& name, const QString& value);
QString SubmitForm(const QString& name);
QString ActiveElement();
QString SetActiveInputValue(int elementId, const QString& text);
// The page's markup (at most maxChars characters) and its character set.
QString PageSource(int maxChars);

}  // namespace BrowserScripts
