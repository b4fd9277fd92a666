#pragma once

// Makes the schemes of the pseudo-addresses known to the browser engine, so that navigations to them
// reach the client instead of failing inside the engine. Must run before the application object exists:
// the program's main and the window tests' main call it first.
void RegisterBrowserSchemes();
