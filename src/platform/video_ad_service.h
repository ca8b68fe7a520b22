#pragma once
// The video-ad service: a default placement (used as an interstitial) and
// named placements such as "rewardedVideo", shown with a result callback.
#include <functional>
#include <string>

namespace ym {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class VideoAdService {
public:
    virtual ~VideoAdService() = default;

    virtual void Initialize(const std::string& game_id, bool test_mode) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsReady() const = 0;                             // the default placement
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show() = 0;                                      // the default placement, no callback
    virtual void Show(const std::string& placement, const ShowOptions& options) = 0;

    // The service of this run; a do-nothing one (never ready) until another is installed.
    static VideoAdService& Current();
    static void Install(VideoAdService* service);
};

}  // namespace ym
