# Precompiled headers (with clang). Most of a file's compile time goes to the standard, Qt and GoogleTest
# headers it includes, so they are parsed once for each kind of target and every target of that kind reuses
# the result. The kind follows from what a target links: Qt Core, the Qt widgets, GoogleTest. A precompiled
# header holds only for files compiled with the macros it was made with: each kind's maker links what every
# target of that kind links too, and nothing more.
# gcc is left without them: it instantiates a header's pending templates again in every file that loads it,
# which costs more than it saves here.
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them (to check that each file names its includes).

set(QK_PCH_CORE_HEADERS
    <algorithm> <array> <cstdint> <functional> <memory> <mutex> <optional> <stdexcept> <string> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
    <QString> <QStringList> <QTimer> <QUrl>)
set(QK_PCH_WIDGETS_HEADERS
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu>
    <QMouseEvent> <QPainter> <QPlainTextEdit> <QPointer> <QPushButton> <QTabWidget> <QToolBar> <QToolButton>
    <QVBoxLayout> <QWidget>)
set(QK_PCH_TEST_HEADERS <gtest/gtest.h>)

# Clang stamps a precompiled header with the time it was made, which a copy from the compiler cache
# does not match.
add_compile_options("$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")

# A program's own precompiled headers, for a program that shares no kind with others.
function(qk_precompile_own_headers target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# The target qk_pch_<kind> that makes the precompiled header of a kind: the given headers, compiled with
# the usage requirements of the libraries after LINKS.
function(qk_add_pch_maker kind)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;LINKS")
    set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers of the ${kind} targets are made here.\n")
    add_library(qk_pch_${kind} OBJECT ${source})
    target_link_libraries(qk_pch_${kind} PRIVATE ${arg_LINKS})
    target_precompile_headers(qk_pch_${kind} PRIVATE ${arg_HEADERS})
    set_target_properties(qk_pch_${kind} PROPERTIES AUTOMOC OFF)
endfunction()

# Appends to <out> the markers (Qt6::Core, Qt6::Widgets, GTest::gtest) reached from the given link items
# through the usage requirements of the targets they name; <seen> holds the targets already walked.
function(qk_pch_walk out seen)
    set(found ${${out}})
    set(walked ${${seen}})
    foreach(item IN LISTS ARGN)
        if(item IN_LIST walked OR NOT TARGET "${item}")
            continue()
        endif()
        list(APPEND walked ${item})
        if(item MATCHES "^(Qt6::Core|Qt6::Widgets|GTest::gtest)$")
            list(APPEND found ${item})
        endif()
        # What a library links privately (LINK_ONLY) gives its users no macros.
        get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
        if(next)
            list(FILTER next EXCLUDE REGEX "^\\$<")
            qk_pch_walk(found walked ${next})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
    set(${seen} ${walked} PARENT_SCOPE)
endfunction()

# Gives every compiled target of the given folder and its subfolders the precompiled headers of its kind.
# The makers are compiled with the top folder's options; a folder with other options (the stand-in peers)
# is left out.
function(qk_precompile_headers_in dir)
    get_property(options DIRECTORY ${dir} PROPERTY COMPILE_OPTIONS)
    get_property(top_options DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
    set(targets "")
    if(options STREQUAL top_options)
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    endif()
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
                OR target MATCHES "^qk_pch_")
            continue()
        endif()
        get_target_property(links ${target} LINK_LIBRARIES)
        if(NOT links)
            continue()
        endif()
        set(found "")
        set(seen "")
        qk_pch_walk(found seen ${links})
        set(kind "")
        if("Qt6::Widgets" IN_LIST found)
            set(kind widgets)
        elseif("Qt6::Core" IN_LIST found)
            set(kind core)
        endif()
        if(kind AND "GTest::gtest" IN_LIST found)
            set(kind ${kind}_test)
        endif()
        if(kind)
            target_precompile_headers(${target} REUSE_FROM qk_pch_${kind})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        qk_precompile_headers_in(${subdir})
    endforeach()
endfunction()

# Called once every target is defined.
function(qk_precompile_headers)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    qk_add_pch_maker(core HEADERS ${QK_PCH_CORE_HEADERS} LINKS Qt6::Core)
    qk_add_pch_maker(core_test HEADERS ${QK_PCH_CORE_HEADERS} ${QK_PCH_TEST_HEADERS} LINKS Qt6::Core GTest::gtest)
    if(TARGET Qt6::Widgets)
        qk_add_pch_maker(widgets HEADERS ${QK_PCH_CORE_HEADERS} ${QK_PCH_WIDGETS_HEADERS} LINKS Qt6::Widgets)
        qk_add_pch_maker(widgets_test HEADERS ${QK_PCH_CORE_HEADERS} ${QK_PCH_WIDGETS_HEADERS}
            ${QK_PCH_TEST_HEADERS} LINKS Qt6::Widgets GTest::gtest)
    endif()
    qk_precompile_headers_in(${CMAKE_SOURCE_DIR})
endfunction()
