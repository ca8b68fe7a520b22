#pragma once
// The video-ad service: a default placement (used as an interstitial) and
// named placements such as "rewardedVideo", shown with a result callback.
#include <functional>
#include <string>

namespace ym {

class World;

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

    // The service installed in `world` (world.Install<VideoAdService>), else
    // the world's own do-nothing one (never ready).
    static VideoAdService& Of(World& world);
};

}  // namespace ym
