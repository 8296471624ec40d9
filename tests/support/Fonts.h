#pragma once
// The font files the text tests measure and draw with (fonts-dejavu-core, which
// scripts/install-deps.sh installs).
namespace omsa_test {

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace omsa_test
