#pragma once

#include "console/settings/GlobalSetting.h"
#include "console/settings/SysSettingControls.h"

#include <QByteArray>

// The controls as the settings show them.
TSysSettingValues SysSettingValuesFrom(const TGlobalSetting& s);

// Takes the controls v into s. shown is what the controls held when the dialog was shown: a field still as
// shown is neither checked nor taken, so its setting stays as stored, also a value the control cannot show
// whole or as it is. Every changed field is checked; the first bad one (the edits in page order, then the
// spin edits, the airline groups and the payment page) is described in refusal and false returned, s then
// untouched. Otherwise the changed values are taken into s in the dialog's order and what needs acting on
// is told.
bool TakeSysSettingValues(const TSysSettingValues& v, const TSysSettingValues& shown, TGlobalSetting& s,
                          TSysSettingTaken& taken, TSysSettingRefusal& refusal);

// The airline groups alone (what a test button puts in effect before it opens the shop), checked and taken
// the same way.
bool TakeAirlineAccounts(const TSysSettingValues& v, const TSysSettingValues& shown, TGlobalSetting& s,
                         TSysSettingRefusal& refusal);

// The message box text of a refusal: the page, the field and what is wrong (GBK).
QByteArray RefusalText(const TSysSettingRefusal& refusal);
