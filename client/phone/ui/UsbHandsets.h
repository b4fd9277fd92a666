#pragma once

class IPhoneDesk;
class TfrmPhone;

// Gives the desk's phone handlers the two USB handsets: opened at seat sign-in, closed at sign-out,
// ringing for incoming calls. Their keys and hook switches act on the dial pad's buttons.
void InstallUSBHandsets(IPhoneDesk& desk, TfrmPhone& pad);

// What a key code of the system's own handset does on the pad, and what an event of the vendor's does.
// A button is clicked only when it is enabled.
void USBHandsetKeyAction(TfrmPhone& pad, int code);
void YearLinkHandsetAction(TfrmPhone& pad, int event, int key);
