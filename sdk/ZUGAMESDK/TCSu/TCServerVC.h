#pragma once
// The server openings, the fourth page of the welfare tab ("开服").
// Its content comes with its own screen; until then it shows an empty page. Main thread.
#include "oskit/ViewController.h"

class TCServerVC : public oskit::ViewController {
public:
    const char* className() const override { return "TCServerVC"; }
};
