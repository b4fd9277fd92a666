#pragma once

class IPhoneDesk;

// Gives the desk the caller-ID box: opened at sign-in when the settings ask for it, closed at
// sign-out. Each number the box reports becomes an incoming-call notice.
void InstallCallerIdBox(IPhoneDesk& desk);
