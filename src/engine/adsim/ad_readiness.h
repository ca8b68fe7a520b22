#pragma once
// When the simulated network has an advert ready, from the setting
// "AdsReadiness":
//   always         every advert is ready as soon as its service has started
//   never          no advert is ever ready
//   after:SECONDS  an advert is ready SECONDS of real time after its service
//                  started, and again SECONDS after each show ended
//   fraction:P     each load succeeds with probability P (0..1), drawn from
//                  the run's seeded random generator; a failed load is tried
//                  again kRetrySeconds later
#include <optional>
#include <random>
#include <string>

namespace ym {

struct AdReadiness {
    enum class Mode { Always, Never, After, Fraction };
    Mode mode = Mode::Always;
    double value = 0.0;  // seconds for After, the probability for Fraction

    static constexpr double kRetrySeconds = 5.0;

    // nullopt with a reason for text that is none of the forms above.
    static std::optional<AdReadiness> Parse(const std::string& text, std::string& error);
};

// The loading of one kind of advert (banner, interstitial, a video placement).
class AdSlot {
public:
    // Starts a load at `now` (real seconds): when the service starts and after each show.
    void Load(const AdReadiness& readiness, double now, std::mt19937& random);
    // Whether the advert is loaded at `now`; a failed fraction load is retried here.
    bool Ready(const AdReadiness& readiness, double now, std::mt19937& random);
    bool started() const { return started_; }

private:
    bool started_ = false;
    bool loaded_ = false;
    double ready_at_ = 0.0;
    double retry_at_ = 0.0;
};

}  // namespace ym
