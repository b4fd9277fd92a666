// The tool bar's layout in "toolbar.ini", a file any damage or hand edit may reach: any file reads in
// bounded time and memory into at most the bounded number of named items, and what is read, written back
// and read again is the same.
#include "console/base/IniFile.h"
#include "console/settings/ToolbarLayoutFile.h"
#include "fuzz/support/FuzzSupport.h"

#include <QFile>

namespace {

constexpr char kSection[] = "toolbarMain";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzClientFile("toolbar.ini");
    const QString copyPath = FuzzClientFile("toolbar-copy.ini");
    FuzzWriteFile(path, FuzzBytes(data, size));
    QFile::remove(copyPath);

    const TMemoryWatch watch;
    const QList<TToolbarLayoutItem> items = ReadToolbarLayout(TIniFile(path), kSection);
    FUZZ_CHECK(items.size() <= kMaxToolbarLayoutItems, "the items are bounded whatever the count says");
    for (const TToolbarLayoutItem& item : items) FUZZ_CHECK(!item.Name.isEmpty(), "every item has a name");

    {
        TIniFile copy(copyPath);
        WriteToolbarLayout(copy, kSection, items);
        copy.UpdateFile();
    }
    // A bare CR inside a line is part of a name read, but a value is written on one line: CR as a blank.
    QList<TToolbarLayoutItem> expected = items;
    for (TToolbarLayoutItem& item : expected) item.Name.replace('\r', ' ');
    FUZZ_CHECK(ReadToolbarLayout(TIniFile(copyPath), kSection) == expected, "a layout written comes back");
    watch.Check(size, 64, "tool bar layout");
    return 0;
}
