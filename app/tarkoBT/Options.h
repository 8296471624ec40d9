#pragma once
// The command line of tarkoBT: its options, their defaults and the usage text.
#include <optional>
#include <string>
#include <vector>

struct Options {
    std::string bundle = "examples/hello";
    std::string home;  // empty: defaultHome(bundle)
    int width = 1024;  // points
    int height = 768;
    int scale = 1;     // pixels a point: 1, 2 or 3
    std::string osVersion = "12.0";
    int gles = 3;
    std::optional<double> seconds;
    std::optional<long> frames;  // ticks of the script's frame loop
    std::string sim;
    std::string events;  // the event log's file; empty: none
    bool window = false;  // shown in an X11 window instead of headless
    std::vector<std::string> fonts;  // the system font chain; empty: the machine's default
    bool help = false;
    bool version = false;
};

// Reads the arguments; every option takes its value as "--option value" or
// "--option=value". False with the reason in error at the first bad argument.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// The home when --home is not given, one for each bundle (bundle: its absolute path):
// NAME-CRC in $XDG_DATA_HOME/tarkoBT, else in ~/.local/share/tarkoBT, NAME the bundle's
// folder name and CRC the CRC-32 of the path in eight hexadecimal digits.
std::string defaultHome(const std::string& bundle);

// The short form, for a bad command line.
extern const char* const kUsageLine;
// What --help prints: every option, then the simulation script's commands
// (SimScript::help()), then kUsageEnd (refusals and the exit status).
extern const char* const kUsage;
extern const char* const kUsageEnd;
