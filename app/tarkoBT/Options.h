#pragma once
// The command line of tarkoBT: its options, their defaults and the usage text.
#include <optional>
#include <string>
#include <vector>

struct Options {
    std::string bundle = "examples/hello";
    std::string home;  // empty: defaultHome()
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

// The home when --home is not given: $XDG_DATA_HOME/tarkoBT, else
// ~/.local/share/tarkoBT.
std::string defaultHome();

// The short form, for a bad command line.
extern const char* const kUsageLine;
// What --help prints: every option and every simulation-script command.
extern const char* const kUsage;
