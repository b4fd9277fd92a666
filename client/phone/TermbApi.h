#pragma once

// The identity-card reader library's entries the program uses, as X(name, result, parameters). Every entry
// has the C calling convention; a text entry fills the buffer it is given, up to the size passed with it.
#define QK_TERMB_ENTRIES(X)                 \
    X(InitComm, int, (int port))            \
    X(Authenticate, int, (void))            \
    X(Read_Content, int, (int active))      \
    X(GetPeopleName, int, (char*, int))     \
    X(GetPeopleSex, int, (char*, int))      \
    X(GetPeopleNation, int, (char*, int))   \
    X(GetPeopleBirthday, int, (char*, int)) \
    X(GetPeopleAddress, int, (char*, int))  \
    X(GetPeopleIDCode, int, (char*, int))   \
    X(GetDepartment, int, (char*, int))     \
    X(GetStartDate, int, (char*, int))      \
    X(GetEndDate, int, (char*, int))        \
    X(CloseComm, int, (void))
