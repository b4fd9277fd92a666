/*
 * Moves the system settings into the dialog's values and takes the confirmed values back.
 * SysSettingValuesFrom fills a value set from the settings; the caller keeps it as "shown" and
 * passes it in again with the edited set, and the difference between the two decides what is
 * checked and written. TakeSysSettingValues checks first and writes after, so a refusal changes no
 * setting. Most fields run through the table of SysSettingFields, while the airline groups have
 * their own check and take functions, which TakeAirlineAccounts uses alone.
 */
#include "console/settings/SysSettingValues.h"

#include "console/base/Gbk.h"
#include "console/settings/SysSettingFields.h"

#include <QString>

#include <climits>
#include <optional>

namespace {

using K = TSysSettingFieldKind;
using L = TSysSettingLimit;
using V = TSysSettingValues;

// Literals here and in the field table are UTF-8, while values and refusals hold GBK, so text for
// a refusal passes through this once.
QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

QByteArray Number(int value) {
    return QByteArray::number(value);
}

// A whole decimal number, blanks around it ignored.
std::optional<int> ParseNumber(const QByteArray& text) {
    bool ok = false;
    // toInt also fails on empty text and on overflow: " 80 " gives 80, but "2147483648" and "80a"
    // give no number.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// Expects the page as UTF-8 from the table, but field and message already in GBK.
TSysSettingRefusal Refusal(const char* control, const char* page, const QByteArray& field,
                           const QByteArray& message) {
    return {control, Gbk(page), field, message};
}

bool Changed(const TSysSettingField& f, const V& v, const V& shown) {
    // The visit picks the pointer's real type, so one comparison serves texts, numbers and
    // switches.
    return std::visit([&](auto value) { return v.*value != shown.*value; }, f.Value);
}

bool IsSpinEdit(const TSysSettingField& f) {
    return f.Kind == K::Position || f.Kind == K::FlightRows;
}

// For fields with a limit; CheckAll leaves out the others, which may have no caption.
std::optional<TSysSettingRefusal> CheckField(const TSysSettingField& f, const V& v) {
    const QByteArray field = Gbk(f.Caption);
    // Has to come before the text is fetched below: spin edits hold an int, and std::get for a
    // QByteArray would throw on them.
    if (IsSpinEdit(f)) {
        const int value = v.*std::get<int V::*>(f.Value);
        if (value >= f.Min && value <= f.Max) return std::nullopt;
        return Refusal(f.Control, f.Page, field,
                       "'" + Number(value) + Gbk("' 不是") + Number(f.Min) + Gbk("到") + Number(f.Max) +
                           Gbk("之间的整数"));
    }
    const QByteArray& text = v.*std::get<QByteArray V::*>(f.Value);
    if (f.Limit == L::Length) {
        // Counted after decoding, because a Chinese character takes two bytes in GBK.
        if (GbkToQString(text).size() <= f.Max) return std::nullopt;
        return Refusal(f.Control, f.Page, field, Gbk("不能超过") + Number(f.Max) + Gbk("个字符"));
    }
    // Text that is no number and a number out of range share the refusals below. For a port, "abc"
    // and "70000" get the same message.
    const std::optional<int> value = ParseNumber(text);
    if (value && *value >= f.Min && *value <= f.Max) return std::nullopt;
    if (f.Limit == L::Port)
        return Refusal(f.Control, f.Page, field, "'" + text + Gbk("' 不是有效的端口号（1-65535）"));
    // With the full int range no number can be out of range, so the message leaves out the two
    // ends.
    if (f.Min == INT_MIN) return Refusal(f.Control, f.Page, field, "'" + text + Gbk("' 不是有效的整数"));
    return Refusal(
        f.Control, f.Page, field,
        "'" + text + Gbk("' 不是") + Number(f.Min) + Gbk("到") + Number(f.Max) + Gbk("之间的整数"));
}

std::optional<TSysSettingRefusal> CheckAirlines(const V& v, const V& shown) {
    for (int i = 0; i < kAirlineCount; ++i) {
        const TAirlineAccountValues& a = v.Airlines[i];
        const TAirlineAccountValues& before = shown.Airlines[i];
        // The first six groups, CA to FM, are on the first page; index 6, KN, starts the second.
        const char* page = i < 6 ? "航空网站" : "航空网站2";
        const std::pair<QByteArray TAirlineAccountValues::*, const char*> fields[] = {
            {&TAirlineAccountValues::User, "User"}, {&TAirlineAccountValues::Pass, "Pass"}};
        for (const auto& [field, suffix] : fields) {
            const QByteArray& text = a.*field;
            // A stored text that is too long does not block the dialog as long as it is left
            // alone.
            if (text == before.*field || GbkToQString(text).size() <= kMaxAccountLength) continue;
            TSysSettingRefusal r;
            // Gives the control's name, such as "edCAUser" or "edMUPass".
            r.Control = "ed" + a.Code + suffix;
            r.Page = Gbk(page);
            r.Field = Gbk(kAirlineGroupNames[i]) + Gbk(suffix[0] == 'U' ? "用户名" : "密码");
            r.Message = Gbk("不能超过") + Number(kMaxAccountLength) + Gbk("个字符");
            return r;
        }
    }
    return std::nullopt;
}

bool IsPaymentPage(const TSysSettingField& f) {
    // Compared as UTF-8, the form the table holds, so without Gbk().
    return QByteArray(f.Page) == "支付窗";
}

// Every field the agent changed; the first bad one. The edits are checked in page order, then the spin
// edits, the airline groups and the payment page. A field left as shown is not checked: it keeps its stored
// value, whatever that is. A spin edit shows a stored value outside its range too, so a changed one is
// checked like the edits.
std::optional<TSysSettingRefusal> CheckAll(const V& v, const V& shown) {
    // Runs over the table once for the fields that "which" accepts. Changed is tested before
    // CheckField, which keeps untouched stored values out of the check.
    const auto check = [&](auto&& which) -> std::optional<TSysSettingRefusal> {
        for (const TSysSettingField& f : SysSettingFields())
            if (f.Limit != L::None && which(f) && Changed(f, v, shown))
                if (auto r = CheckField(f, v)) return r;
        return std::nullopt;
    };
    // The passes fix which refusal the agent sees first when several fields are bad.
    if (auto r = check([](const TSysSettingField& f) { return !IsSpinEdit(f) && !IsPaymentPage(f); }))
        return r;
    if (auto r = check(IsSpinEdit)) return r;
    if (auto r = CheckAirlines(v, shown)) return r;
    return check(IsPaymentPage);
}

int Whole(const QByteArray& text) {
    // The fallback 0 is not reached after CheckAll, which has refused changed text that is no
    // number.
    return ParseNumber(text).value_or(0);
}

// A password edit: the stored secret changes only when the agent typed something else, so an unreadable
// stored password (shown empty) stays as it is when the field is left alone.
void TakeSecret(TStoredSecret& secret, const QByteArray& typed) {
    // Set also marks the secret as edited, which makes WriteStoredSecret treat it as new. Emptying
    // a field that showed a password counts too: "" differs from the old value, and an empty text
    // is then stored.
    if (typed != secret.Value) secret.Set(typed);
}

TAirlineWebSettings* FindAirlineByCode(TGlobalSetting& s, const QByteArray& code) {
    for (TAirlineWebSettings& a : s.Airlines)
        if (a.Section == "AIRLINE_" + code) return &a;
    return nullptr;
}

const TAirlineWebSettings* FindAirlineByCode(const TGlobalSetting& s, const QByteArray& code) {
    // The cast lets both overloads share one search; the search writes nothing, and the result is
    // const again.
    return FindAirlineByCode(const_cast<TGlobalSetting&>(s), code);
}

void TakeAirlines(const V& v, const V& shown, TGlobalSetting& s, bool& passwordTyped) {
    for (int i = 0; i < kAirlineCount; ++i) {
        const TAirlineAccountValues& a = v.Airlines[i];
        const TAirlineAccountValues& before = shown.Airlines[i];
        TAirlineWebSettings* airline = FindAirlineByCode(s, a.Code);
        // An airline without a section in the settings has no place to take the values.
        if (!airline) continue;
        if (a.User != before.User) airline->AIRLINE_LOGIN_ID = a.User;
        if (a.Pass != before.Pass) {
            TakeSecret(airline->AIRLINE_LOGIN_PASSWD, a.Pass);
            // Raised but not lowered here, so a password typed on another page stays reported.
            passwordTyped = true;
        }
        if (a.PnrWinId != before.PnrWinId) airline->PNRWIN_ID = a.PnrWinId;
    }
}

QByteArray CodecOf(const QByteArray& setting) {
    // Returns the table's spelling: "g711a" becomes "G711A", and an empty or unknown codec becomes
    // "GSM".
    for (const char* codec : kSysSettingCodecs)
        if (setting.compare(codec, Qt::CaseInsensitive) == 0) return codec;
    return kSysSettingCodecs[0];
}

bool SameIgnoringCase(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A field's setting into its value.
void Load(const TSysSettingField& f, const TGlobalSetting& s, V& v) {
    using S = TGlobalSetting;
    // These lambdas delay std::get until a case needs it. Called at once, one of the two would
    // throw, since a setting holds a single pointer type.
    const auto text = [&] { return std::get<QByteArray S::*>(f.Setting); };
    const auto number = [&] { return std::get<int S::*>(f.Setting); };
    switch (f.Kind) {
    case K::Text:
    case K::TrimmedText:
        v.*std::get<QByteArray V::*>(f.Value) = s.*text();
        break;
    case K::Number:
        v.*std::get<QByteArray V::*>(f.Value) = Number(s.*number());
        break;
    case K::Secret:
        v.*std::get<QByteArray V::*>(f.Value) = (s.*std::get<TStoredSecret S::*>(f.Setting)).Value;
        // A password that could not be deciphered has an empty Value and so shows as an empty
        // edit.
        break;
    case K::Switch:
    case K::LocalRelay:
        v.*std::get<bool V::*>(f.Value) = s.*std::get<bool S::*>(f.Setting);
        break;
    case K::Position:
    case K::Item:
    case K::FlightRows:  // the count in effect since start, not the one saved for the next start
        v.*std::get<int V::*>(f.Value) = s.*number();
        break;
    case K::Word:
        // A word that is not the On word, even an unknown one, shows as the other button.
        v.*std::get<bool V::*>(f.Value) = SameIgnoringCase(s.*text(), f.Words->On);
        break;
    case K::Codec:
        v.*std::get<QByteArray V::*>(f.Value) = CodecOf(s.*text());
        break;
    }
}

// A field's value into its setting. A field left as shown keeps its setting as stored, also what the
// control could not show as it is (bytes that are no GBK text, a number written otherwise).
void Take(const TSysSettingField& f, const V& v, const V& shown, TGlobalSetting& s, TSysSettingTaken& taken) {
    using S = TGlobalSetting;
    const auto text = [&] { return std::get<QByteArray S::*>(f.Setting); };
    const auto number = [&] { return std::get<int S::*>(f.Setting); };
    const auto typedText = [&]() -> const QByteArray& { return v.*std::get<QByteArray V::*>(f.Value); };
    // These two kinds act even when the control was left as shown, so they must be handled before
    // the Changed test below.
    switch (f.Kind) {
    case K::LocalRelay:
        // Checked without a local host: the relay has nowhere to go, so the mode stays as it was.
        if (!(v.*std::get<bool V::*>(f.Value)))
            s.*std::get<bool S::*>(f.Setting) = false;
        else if (!s.LOCAL_HOST.isEmpty())
            s.*std::get<bool S::*>(f.Setting) = true;
        // Asks the setting and not the control: a relay that was already on stays on when the
        // switch is checked without a host, and the mode is set again.
        if (s.*std::get<bool S::*>(f.Setting)) {
            s.ENCODE = 2;
            taken.IsLocal = true;
        }
        return;
    case K::FlightRows:
        // The spin edit shows the count in effect since start: confirming it unchanged saves that count.
        s.PRINT_DELIVER_FLIGHTNUM_NEXT = v.*std::get<int V::*>(f.Value);
        // With 2 rows in effect and 4 chosen, the next count becomes 4 while the current setting
        // stays 2, so the flag is true.
        taken.FlightNumDiffers = s.PRINT_DELIVER_FLIGHTNUM_NEXT != s.*number();
        return;
    default:
        break;
    }
    if (!Changed(f, v, shown)) return;
    switch (f.Kind) {
    case K::Text:
        s.*text() = typedText();
        break;
    case K::TrimmedText:
        s.*text() = typedText().trimmed();
        break;
    case K::Number:
        s.*number() = Whole(typedText());
        break;
    case K::Secret:
        TakeSecret(s.*std::get<TStoredSecret S::*>(f.Setting), typedText());
        // Means that the edit differs from what was shown, even if TakeSecret finds the text equal
        // to the secret's present value.
        taken.PasswordTyped = true;
        break;
    case K::Switch:
        s.*std::get<bool S::*>(f.Setting) = v.*std::get<bool V::*>(f.Value);
        break;
    case K::Position:
        s.*number() = v.*std::get<int V::*>(f.Value);
        break;
    case K::Item:
        if (const int item = v.*std::get<int V::*>(f.Value); item >= 0) s.*number() = item;
        break;
    case K::Word: {
        const QByteArray word = v.*std::get<bool V::*>(f.Value) ? f.Words->On : f.Words->Off;
        // Must run before the setting is overwritten, as it compares with the old word. A stored
        // "firefox" replaced by "FIREFOX" is no change. "->" binds tighter than ".*", so this sets
        // the flag in taken that Words names.
        taken.*f.Words->Changed = !SameIgnoringCase(word, s.*text());
        s.*text() = word;
        break;
    }
    case K::Codec:
        s.*text() = CodecOf(typedText());
        break;
    // Both kinds have returned above; they are listed so that the switch names every kind.
    case K::LocalRelay:
    case K::FlightRows:
        break;
    }
}

}  // namespace

TSysSettingValues SysSettingValuesFrom(const TGlobalSetting& s) {
    V v;
    for (const TSysSettingField& f : SysSettingFields()) Load(f, s, v);
    for (int i = 0; i < kAirlineCount; ++i) {
        TAirlineAccountValues& a = v.Airlines[i];
        // Set even if the settings lack this airline, because the check builds control names from
        // the code and the take finds the section by it.
        a.Code = kAirlineGroupCodes[i];
        if (const TAirlineWebSettings* airline = FindAirlineByCode(s, a.Code)) {
            a.User = airline->AIRLINE_LOGIN_ID;
            a.Pass = airline->AIRLINE_LOGIN_PASSWD.Value;
            a.PnrWinId = airline->PNRWIN_ID;
        }
    }
    return v;
}

bool TakeSysSettingValues(const TSysSettingValues& v, const TSysSettingValues& shown, TGlobalSetting& s,
                          TSysSettingTaken& taken, TSysSettingRefusal& refusal) {
    // The whole dialog is checked before the first write, so on a refusal s and taken are as the
    // caller left them.
    if (const auto bad = CheckAll(v, shown)) {
        refusal = *bad;
        return false;
    }
    // Cleared first because Take leaves most flags alone unless it has a change to report.
    taken = {};
    // Follows the table order, so a local host typed in this round is already in s when the relay
    // switch asks for it.
    for (const TSysSettingField& f : SysSettingFields()) Take(f, v, shown, s, taken);
    TakeAirlines(v, shown, s, taken.PasswordTyped);
    return true;
}

bool TakeAirlineAccounts(const TSysSettingValues& v, const TSysSettingValues& shown, TGlobalSetting& s,
                         TSysSettingRefusal& refusal) {
    // Looks at the airline groups alone; other edited fields in v are neither checked nor taken.
    if (const auto bad = CheckAirlines(v, shown)) {
        refusal = *bad;
        return false;
    }
    // TakeAirlines needs a flag to write to; this caller does not pass the result on.
    bool typed = false;
    TakeAirlines(v, shown, s, typed);
    return true;
}

QByteArray RefusalText(const TSysSettingRefusal& refusal) {
    // Gives for example “网络”页的“代理端口”：'abc' 不是有效的端口号（1-65535）. The refusal's parts are GBK already,
    // so the literals alone are converted.
    return Gbk("“") + refusal.Page + Gbk("”页的“") + refusal.Field + Gbk("”：") + refusal.Message;
}
