#pragma once
// The welfare page, the first page of the welfare tab ("福利").
// Its content comes with its own screen; until then it shows an empty page. Main thread.
#include "oskit/ViewController.h"

class TCWelfareVC : public oskit::ViewController {
public:
    const char* className() const override { return "TCWelfareVC"; }
};
