#include "IaxLibrary.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

// What sign-in, calls and sign-out call; the phone checks for the others before it uses them.
const char* const kRequiredEntries[] = {
    "iaxc_initialize",
    "iaxc_audio_devices_get",
    "iaxc_audio_devices_set",
    "iaxc_set_silence_threshold",
    "iaxc_set_audio_output",
    "iaxc_mic_boost_set",
    "iaxc_set_formats",
    "iaxc_start_processing_thread",
    "iaxc_set_event_callback",
    "iaxc_register",
    "iaxc_unregister",
    "iaxc_stop_processing_thread",
    "iaxc_shutdown",
    "iaxc_call",
    "iaxc_dump_call",
    "iaxc_answer_call",
    "iaxc_blind_transfer_call",
    "iaxc_selected_call",
};

}  // namespace

TIaxLibrary::~TIaxLibrary() {
    Unload();
}

bool TIaxLibrary::Load(const QStringList& folders) {
    Unload();
    return library.Open(kFileName, folders) && BindEntries();
}

bool TIaxLibrary::IsRequired(const char* name) {
    return std::any_of(std::begin(kRequiredEntries), std::end(kRequiredEntries),
                       [name](const char* required) { return std::strcmp(required, name) == 0; });
}

bool TIaxLibrary::BindEntries() {
    QByteArrayList missing;
    auto bind = [&](auto& entry, const char* name) {
        void* address = library.Symbol(name);
        if (!address && IsRequired(name)) missing << name;
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
    };
#define QK_IAXC_BIND(name, result, params) bind(name, #name);
    QK_IAXC_ENTRIES(QK_IAXC_BIND)
#undef QK_IAXC_BIND
    if (missing.isEmpty()) return true;
    const QByteArray lacks = library.Path() + " lacks " + missing.join(", ");
    Unload();
    library.SetError(lacks);
    return false;
}

void TIaxLibrary::Unload() {
#define QK_IAXC_CLEAR(name, result, params) name = nullptr;
    QK_IAXC_ENTRIES(QK_IAXC_CLEAR)
#undef QK_IAXC_CLEAR
    library.Close();
}
