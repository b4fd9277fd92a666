#pragma once

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "support/RecordingConsoleSink.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh client folder with default settings, a session log and a running testbed agency server.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // A session with the testbed (or another host and port), writing to the session log and the console.
    std::unique_ptr<TQKClientCmd> NewSession(const QByteArray& host = "localhost", int port = -1);
    // A session signed in as the demo agent.
    std::unique_ptr<TQKClientCmd> SignedInSession();
    // The session log's file, with the entries the log still held written.
    QByteArray LogText() const {
        log->Flush();
        return folder.Read("session.log");
    }

    TTempClientFolder folder;
    TTestbed testbed;
    std::unique_ptr<TLog> log;
    TRecordingConsoleSink console;
};

inline QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

constexpr char kLoginRoute[] = "qkair/index.php?ctl=client&act=login";
