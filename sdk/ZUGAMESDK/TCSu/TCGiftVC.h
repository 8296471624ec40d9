#pragma once
// The gift list, the third page of the welfare tab ("礼包").
// Its content comes with its own screen; until then it shows an empty page. Main thread.
#include "oskit/ViewController.h"

class TCGiftVC : public oskit::ViewController {
public:
    const char* className() const override { return "TCGiftVC"; }
};
