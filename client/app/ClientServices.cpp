#include "app/ClientServices.h"

#include "chat/ChatClient.h"
#include "phone/VoipPhone.h"

TClientServices::TClientServices() = default;

TClientServices::~TClientServices() = default;
