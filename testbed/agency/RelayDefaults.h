#pragma once

class TAgency;
class TBuiltinHandlers;

// Built-in answers around the command relay: the check-code picture and the check-code post of the
// check-code scenario (when the data folder configures one), and the local command-sharing service
// "/pidshare/etermcmd", which echoes the command it was given.
void AddRelayDefaults(TBuiltinHandlers& handlers, const TAgency& agency);
