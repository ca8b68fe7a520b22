/*
 * Turns the readiness setting into a mode and a value, then applies them to the loading of an
 * advert. Load fixes the outcome and the times at the start; Ready compares them with the caller's
 * clock and may start a new load itself. Both must be given times from the same clock.
 */
#include "engine/adsim/ad_readiness.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace ym {

namespace {

// A whole-string decimal number; false for trailing junk, NaN or infinity.
bool ParseNumber(const std::string& text, double& out) {
    // strtod skips leading white space, so it is refused here first.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace

std::optional<AdReadiness> AdReadiness::Parse(const std::string& text, std::string& error) {
    AdReadiness r;
    if (text == "always") return r;
    if (text == "never") {
        r.mode = Mode::Never;
        return r;
    }
    const size_t colon = text.find(':');
    // Without a colon, kind is the whole text, so a bare "after" ends in the last error.
    const std::string kind = text.substr(0, colon);
    const std::string number = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    if (kind == "after" && colon != std::string::npos) {
        r.mode = Mode::After;
        if (ParseNumber(number, r.value) && r.value >= 0.0) return r;
        error = "'" + text + "': after:SECONDS needs a number of seconds, 0 or more";
        return std::nullopt;
    }
    if (kind == "fraction" && colon != std::string::npos) {
        r.mode = Mode::Fraction;
        if (ParseNumber(number, r.value) && r.value >= 0.0 && r.value <= 1.0) return r;
        error = "'" + text + "': fraction:P needs a probability from 0 to 1";
        return std::nullopt;
    }
    error = "'" + text + "' is not always, never, after:SECONDS or fraction:P";
    return std::nullopt;
}

void AdSlot::Load(const AdReadiness& readiness, double now, std::mt19937& random) {
    started_ = true;
    switch (readiness.mode) {
        case AdReadiness::Mode::Always:
            loaded_ = true;
            ready_at_ = now;
            break;
        case AdReadiness::Mode::Never: loaded_ = false; break;
        case AdReadiness::Mode::After:
            loaded_ = true;
            ready_at_ = now + readiness.value;
            break;
        case AdReadiness::Mode::Fraction:
            // The draw lies in [0, 1), so P = 1 succeeds each time and P = 0 fails each time.
            loaded_ = std::uniform_real_distribution<double>(0.0, 1.0)(random) < readiness.value;
            ready_at_ = now;
            retry_at_ = now + AdReadiness::kRetrySeconds;
            break;
    }
}

bool AdSlot::Ready(const AdReadiness& readiness, double now, std::mt19937& random) {
    // Before the first Load nothing is ready, even in Always mode.
    if (!started_) return false;
    // A hair of slack: real time is a sum of float frame times.
    if (!loaded_ && readiness.mode == AdReadiness::Mode::Fraction && now + 1e-6 >= retry_at_) Load(readiness, now, random);
    return loaded_ && now + 1e-6 >= ready_at_;
}

}  // namespace ym
