// The interstitial-ad service. By default the game carries its own "house" interstitial, which needs no
// network: a preload completes about half a second of real time later (counted by the engine's frames,
// so headless runs stay deterministic), and showing it puts a full-screen panel of its own, with a
// title, a line of text and a close button, over the running scene. Another implementation can be
// installed with Ads::SetSdk (tests install a fake).
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

namespace {

constexpr double kHousePreloadSeconds = 0.5;

GameObject* Placed(const std::string& name, GameObject* parent, Rect r) {
    GameObject* o = CreateObject(name, parent);
    o->SetRect(r.x, r.y, r.w, r.h);
    return o;
}

Text* Label(const std::string& name, GameObject* parent, Rect r, const std::string& text, float size) {
    auto* t = Placed(name, parent, r)->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    return t;
}

// The house ad's panel, on its root object: the close button takes the whole panel away.
class HouseInterstitial final : public Component {
public:
    void Close() { Destroy(gameObject()); }
};

class HouseInterstitialSdk final : public InterstitialAdSdk {
public:
    void Initialize() override { initialised_ = true; }

    void PreloadInterstitial() override {
        if (!initialised_) {
            Log::Warning("Ads: preload before the ad service was initialised");
            return;
        }
        loading_ = true;
        loadStarted_ = Time::realtimeSinceStartup();
    }

    bool IsInterstitialPreloaded() override {
        // A small tolerance: the fixed steps add up in floating point.
        return loading_ && Time::realtimeSinceStartup() - loadStarted_ >= kHousePreloadSeconds - 1e-6;
    }

    void ShowInterstitial() override {
        if (!IsInterstitialPreloaded()) return;
        loading_ = false;  // an ad is shown once; the next needs a new preload
        if (GameObject* old = panel_.get(); old && !old->destroyed()) Destroy(old);
        GameObject* root = Placed("HouseInterstitial", nullptr, Rect{0, 0, kCanvasWidth, kCanvasHeight});
        root->SetAnchors(layout::Stretch());
        root->AddComponent<Image>()->color = Color{0.05f, 0.06f, 0.09f, 1.0f};
        auto* ad = root->AddComponent<HouseInterstitial>();
        Placed("Accent", root, Rect{240, 180, 800, 6})->AddComponent<Image>()->color = Color{0.93f, 0.62f, 0.16f, 1.0f};
        Text* tag = Label("AdLabel", root, Rect{24, 20, 160, 32}, "AD", 22.0f);
        tag->align = TextAlign::Left;
        tag->color = Color{0.70f, 0.73f, 0.78f, 1.0f};
        Label("Title", root, Rect{240, 200, 800, 80}, "Hundred Missions", 52.0f);
        Label("Line", root, Rect{240, 300, 800, 60}, "One hundred missions. How many stars can you take?", 28.0f);
        GameObject* close = Placed("CloseButton", root, Rect{540, 460, 200, 64});
        close->AddComponent<Image>()->color = Color{0.72f, 0.18f, 0.16f, 1.0f};
        auto* button = close->AddComponent<Button>();
        Label("Text", close, Rect{540, 460, 200, 64}, "Close", 28.0f);
        button->onClick.AddListener(HM_HANDLER(ad, HouseInterstitial, Close));
        panel_ = GameObject::Ref{root};
    }

private:
    bool initialised_ = false;
    bool loading_ = false;
    double loadStarted_ = 0.0;
    GameObject::Ref panel_;
};

std::unique_ptr<InterstitialAdSdk>& Current() {
    static std::unique_ptr<InterstitialAdSdk> sdk = std::make_unique<HouseInterstitialSdk>();
    return sdk;
}

}  // namespace

namespace Ads {

void SetSdk(std::unique_ptr<InterstitialAdSdk> sdk) {
    Current() = sdk ? std::move(sdk) : std::make_unique<HouseInterstitialSdk>();
}

InterstitialAdSdk& Sdk() { return *Current(); }

}  // namespace Ads

}  // namespace hm
