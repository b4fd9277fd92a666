#include "chat/ui/SystemMsg.h"
#include "console/base/Gbk.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An incoming-call notice as the desk writes it: the time, then a link to the customer page.
QByteArray Notice(int i) {
    const QByteArray number = "1380013" + QByteArray::number(i % 10000).rightJustified(4, '0');
    return Utf8ToGbk("【来电】[06-01 10:00:00]") +
           "<a><href><jump>USERINFO</jump><alt>http://127.0.0.1:8080/qkair/index.php?ctl=user&act=info2"
           "&mobile=" +
           number + "</alt></href><tag>" + number + Utf8ToGbk(" 张三 男 演示公司 北京市朝阳区 积分:1200") +
           "</tag></a>";
}

// One notice more in the notice window that has shown range(0) of them before, laid out and painted: the
// cost must not grow with the notices shown.
void BM_NoticeShownAfterMany(benchmark::State& state) {
    auto window = std::make_unique<TfrmSystemMsg>();
    for (int i = 0; i < state.range(0); ++i) window->ShowNotice(Notice(i));
    QApplication::processEvents();
    int next = int(state.range(0));
    for (auto _ : state) {
        window->ShowNotice(Notice(next++));
        QApplication::processEvents();
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_NoticeShownAfterMany)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
