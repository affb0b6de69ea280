#pragma once
// The operation environment of one command. Commands open none yet (the handler cache and
// its commit come with the framing model); what is here is what the shell asks of an open
// one.

class CWoxOpEnv {
public:
    // Set once a failure of the settings observer script was logged in this command, so
    // that a command over many pieces logs it once.
    bool observerErrorLogged = false;
};
