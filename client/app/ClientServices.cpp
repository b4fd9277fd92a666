#include "ClientServices.h"

#include "ChatClient.h"

TClientServices::TClientServices() = default;

TClientServices::~TClientServices() = default;
