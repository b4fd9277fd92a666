#include "ClientServices.h"

#include "ChatClient.h"
#include "VoipPhone.h"

TClientServices::TClientServices() = default;

TClientServices::~TClientServices() = default;
