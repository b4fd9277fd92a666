/*
 * Runs qk-chatbed as a child process and talks to it over its standard input and output. Start
 * writes the agents file, launches the program and reads its output until the port is announced.
 * After that, Command and the event methods drain the same output through ReadLines, which sorts
 * it into answers and events, so reading for one purpose never loses lines meant for the other.
 */
#include "support/Chatbed.h"

#include <QElapsedTimer>
#include <QFile>

namespace {
// Generous bounds: they only guard against a peer that never answers.
constexpr int kWaitMs = 15000;
}  // namespace

bool TChatbed::Start(const QByteArray& agentsJson) {
    const QString data = dir.filePath("agents.json");
    QFile file(data);
    if (!file.open(QIODevice::WriteOnly) || file.write(agentsJson) != agentsJson.size()) {
        error = "cannot write " + data;
        return false;
    }
    // Closing flushes the buffered text to disk; the child opens this path on its own and must
    // find it complete.
    file.close();
    process.setProgram(QStringLiteral(QK_PEERS_DIR "/qk-chatbed"));
    process.setArguments({"--data", data});
    process.start();
    if (!process.waitForStarted(kWaitMs)) {
        error = process.errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        if (!process.canReadLine() && !process.waitForReadyRead(100)) {
            if (process.state() == QProcess::NotRunning) break;
            continue;
        }
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("listening on ")) {
                // The prefix is 13 characters long, so "listening on 5222" gives port 5222.
                port = line.mid(13).toInt();
                return true;
            }
        }
    }
    error = "qk-chatbed did not start: " + QString::fromLocal8Bit(process.readAllStandardError());
    return false;
}

void TChatbed::Stop() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void TChatbed::ReadLines() {
    while (process.canReadLine()) {
        const QByteArray line = process.readLine().trimmed();
        if (line == "ok" || line.startsWith("error"))
            answers.append(line);
        else
            events.append(line);
    }
}

bool TChatbed::Command(const QByteArray& line) {
    ReadLines();
    // The count taken before sending marks where the new answer will land: with two answers
    // already stored, this command's answer is the one at index 2.
    const qsizetype before = answers.size();
    process.write(line + "\n");
    process.waitForBytesWritten(kWaitMs);
    if (!WaitUntil([&] {
            ReadLines();
            return answers.size() > before;
        }))
        return false;
    return answers.at(before) == "ok";
}

bool TChatbed::HasEvent(const QByteArray& line) {
    ReadLines();
    return events.contains(line);
}

bool TChatbed::WaitForEvent(const QByteArray& line) {
    return WaitUntil([&] { return HasEvent(line); });
}

QList<QByteArray> TChatbed::Events() {
    ReadLines();
    return events;
}
