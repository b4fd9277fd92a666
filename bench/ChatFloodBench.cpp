// A messaging server floods the desk's messaging windows (chat tabs, friend tree, friend requests) through
// the messaging client, over loopback from qk-chatbed. Reported per flood: how long the window went without
// a turn at most, on the wall clock (max_stall_ms, from a 5 ms probe timer; it grows with the machine's
// load) and in the thread's own processor time (max_turn_cpu_ms, what the program itself spent between two
// turns), how long the whole flood took (total_ms), and how much the resident memory grew (rss_mb).
#include "chat/ChatClient.h"
#include "chat/FriendTree.h"
#include "chat/ui/ChatPages.h"
#include "chat/ui/FriendRequestList.h"
#include "chat/ui/FriendTreeView.h"
#include "support/Chatbed.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

enum TFlood { kSmallMessages, kHugeMessages, kFriendRequests, kFriendList };

constexpr int kFriends = 20000;

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double RssMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

QByteArray Agents(bool manyFriends) {
    QByteArray friends, agents;
    for (int i = 0; manyFriends && i < kFriends; ++i) {
        const QByteArray id = "f" + QByteArray::number(i);
        friends += QByteArray(i ? "," : "") + "[\"G" + QByteArray::number(i % 50) + "\", \"" + id + "\"]";
        agents += ", {\"id\": \"" + id + "\", \"password\": \"x\", \"name\": \"N" + id + "\"}";
    }
    return R"({"agents": [{"id": "demo", "password": "demo", "name": "Demo", "friends": [)" + friends + "]}" +
           agents + "]}";
}

// The messaging windows of the desk, bound to a client as the desk binds them.
struct TChatWindowsUnderFlood {
    QTabWidget pages;
    QTreeWidget tree;
    std::unique_ptr<TChatClient> client;
    TChatPages chatPages{&pages, client};
    TFriendTreeView treeView{&tree};
    TFriendRequestList requests;

    explicit TChatWindowsUnderFlood(int port) {
        pages.resize(800, 600);
        pages.show();
        tree.show();
        TChatWindows w;
        w.ShowMessage = [this](const TChatMessage& m) { chatPages.ShowMessage(m); };
        w.FriendTreeChanged = [this] { treeView.Show(client->FriendTree); };
        w.FriendRequestsChanged = [this] { requests.ShowRequests(client->FriendRequests().Waiting()); };
        client = std::make_unique<TChatClient>("127.0.0.1", port, w);
    }
};

void BM_ChatFlood(benchmark::State& state) {
    const auto flood = static_cast<TFlood>(state.range(0));
    for (auto _ : state) {
        TTempClientFolder folder;
        TChatbed server;
        if (!server.Start(Agents(flood == kFriendList))) {
            state.SkipWithError("qk-chatbed did not start");
            return;
        }
        TChatWindowsUnderFlood windows(server.Port());
        windows.client->Connect("demo", "demo", false);
        if (!WaitUntil([&] { return windows.client->Logined; })) {
            state.SkipWithError("no sign-in");
            return;
        }
        const QByteArray msg = "<O>MSG</O><U>bob%n</U><T>demo</T><C>";
        QByteArray command;
        switch (flood) {
            case kSmallMessages:
                command = "repeat 100000 raw demo <O>MSG</O><U>bob</U><T>demo</T><C>message %n</C><F>0</F>";
                break;
            case kHugeMessages:
                command = "repeat 50 raw demo " + msg + QByteArray(3 * 1024 * 1024, 'x') + "</C><F>0</F>";
                break;
            case kFriendRequests:
                command = "repeat 5000 raw demo <O>ADDFRIEND</O><U>asker%n</U><C>G</C>";
                break;
            case kFriendList:
                // Between the lists every friend comes on line.
                command = "repeat " + QByteArray::number(kFriends) + " status f%n 1";
                break;
        }
        if (flood == kFriendList) {
            // The list that came with the sign-in is forgotten: the next one builds the tree again.
            if (!WaitUntil([&] { return windows.client->FriendTree.FriendCount() == kFriends; })) {
                state.SkipWithError("no friend list");
                return;
            }
            windows.client->FriendTree.Clear();
            windows.treeView.Show(windows.client->FriendTree);
        }
        // A last message tells when the flood has been handled.
        const QByteArray last = "<O>MSG</O><U>end</U><T>demo</T><C>end</C><F>0</F>";
        const auto done = [&] {
            if (flood == kFriendList) {
                const TFriendNode* last = windows.client->FriendTree.FindFriendNode("G49", "f19999");
                if (!last || last->StateIndex != 1) return false;
            }
            for (int i = 0; i < windows.pages.count(); ++i)
                if (windows.pages.tabText(i) == "end") return true;
            return false;
        };
        const double rssBefore = RssMegabytes();
        qint64 maxStall = 0;
        double maxTurnCpu = 0, lastCpu = ThreadCpuMs();
        QElapsedTimer sinceTick, total;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            maxStall = std::max(maxStall, sinceTick.restart());
            const double cpu = ThreadCpuMs();
            maxTurnCpu = std::max(maxTurnCpu, cpu - lastCpu);
            lastCpu = cpu;
        });
        sinceTick.start();
        total.start();
        probe.start();
        if (flood == kFriendList) {
            // The first list builds the tree, the second updates every friend.
            windows.client->RequestFriendList();
            if (!WaitUntil([&] { return windows.client->FriendTree.FriendCount() == kFriends; })) {
                state.SkipWithError("no friend list");
                return;
            }
        }
        // WaitUntil's bound is too short for the longest floods on a loaded machine.
        const auto waitLong = [](const std::function<bool()>& condition) {
            QElapsedTimer clock;
            clock.start();
            while (!condition() && clock.elapsed() < 600000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return condition();
        };
        if (!server.Command(command)) {
            state.SkipWithError("the flood was not sent");
            return;
        }
        if (flood == kFriendList) windows.client->RequestFriendList();
        if (!server.Command("raw demo " + last) || !waitLong(done)) {
            state.SkipWithError("the flood did not arrive");
            return;
        }
        probe.stop();
        state.SetIterationTime(total.elapsed() / 1000.0);
        state.counters["max_stall_ms"] = std::max(maxStall, sinceTick.elapsed()) - probe.interval();
        state.counters["max_turn_cpu_ms"] = maxTurnCpu;
        state.counters["total_ms"] = total.elapsed();
        state.counters["rss_mb"] = RssMegabytes() - rssBefore;
        if (flood == kFriendList) state.counters["friends"] = windows.client->FriendTree.FriendCount();
    }
}
BENCHMARK(BM_ChatFlood)
    ->Arg(kSmallMessages)
    ->Arg(kHugeMessages)
    ->Arg(kFriendRequests)
    ->Arg(kFriendList)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

QList<QByteArray> FriendEntries(int status) {
    QList<QByteArray> entries;
    for (int i = 0; i < kFriends; ++i)
        entries << "G" + QByteArray::number(i % 50) + ":" + QByteArray::number(status) + ":f" +
                       QByteArray::number(i) + ":[BJ]:N" + QByteArray::number(i);
    std::stable_sort(entries.begin(), entries.end(), &TFriendTree::EntryLess);
    return entries;
}

// One list of 20,000 friends: building the tree, then every friend changing presence; in processor time.
void BM_FriendTreeLoad(benchmark::State& state) {
    const QList<QByteArray> offline = FriendEntries(9), online = FriendEntries(1);
    for (auto _ : state) {
        TFriendTree tree;
        tree.Load(offline, nullptr);
        tree.Load(online, [](const QByteArray&) {});
        benchmark::DoNotOptimize(tree.FriendCount());
    }
}
BENCHMARK(BM_FriendTreeLoad)->Unit(benchmark::kMillisecond);

// The friend tree widget showing those lists.
void BM_FriendTreeView(benchmark::State& state) {
    TFriendTree offline, online;
    offline.Load(FriendEntries(9), nullptr);
    online.Load(FriendEntries(1), nullptr);
    QTreeWidget tree;
    tree.show();
    TFriendTreeView view(&tree);
    for (auto _ : state) {
        view.Show(offline);
        view.Show(online);
    }
}
BENCHMARK(BM_FriendTreeView)->Unit(benchmark::kMillisecond);

}  // namespace
