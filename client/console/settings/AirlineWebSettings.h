/*
 * Plain data for one airline web shop, together with the number of such shops.
 */
#pragma once

#include "console/settings/StoredSecret.h"

#include <QByteArray>

// One airline web-shop section (AIRLINE_MU ... AIRLINE_PN).
struct TAirlineWebSettings {
    QByteArray Section;  // "AIRLINE_MU"
    QByteArray AIRLINE_NAME;
    bool AIRLINE_AUTOLOGIN = false;
    // The account has no design default and stays empty until it is filled from elsewhere.
    QByteArray AIRLINE_LOGIN_ID;
    TStoredSecret AIRLINE_LOGIN_PASSWD;
    QByteArray AIRLINE_LOGIN_ID_ELEMENT;
    QByteArray AIRLINE_LOGIN_PASSWD_ELEMENT;
    QByteArray AIRLINE_LOGIN_SUBMIT_ELEMENT;
    QByteArray AIRLINE_LOGIN_OTHER;
    QByteArray AIRLINE_LOGIN_OTHER_ELEMENT;
    QByteArray AIRLINE_LOGINURL;
    QByteArray AIRLINE_LOGINED_URL;
    // Holds an address or a page text, depending on the airline.
    QByteArray AIRLINE_LOGINED_DATA;
    QByteArray AIRLINE_LOGOUTED_DATA;
    QByteArray AIRLINE_PNRURL;
    QByteArray AIRLINE_PNR_ELEMENT;
    QByteArray PNRWIN_ID;
    int LoggedInImage = 0;
    int LoggedOutImage = 0;
};

// Sizes both the design table and the array built from it, so a new airline needs its row and a
// higher number here.
constexpr int kAirlineCount = 11;
