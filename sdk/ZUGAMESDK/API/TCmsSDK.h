#pragma once
// The entry of the platform SDK for the game SDK facade. So far: the start-up, once per
// process. Main thread.
class TCmsSDK {
public:
    // Runs the platform's start-up (VURizInitUtil) the first time; later calls do nothing.
    static void didFinishLaunching();
};
