// What the page shows: the desktop's world renderer and canvas on the page's WebGL 2 context, the
// touch controls' stick and look feedback over them, and the desktop's synthesiser through SDL's Web
// Audio output.
#pragma once

#include <memory>

#include "app/touch/TouchControls.h"

namespace hm::web {

class WebView {
public:
    WebView();
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Creates the context on the page's canvas; false (with the reason logged) when the browser has no
    // WebGL 2, and the game then plays on without drawing.
    bool Open();
    // Draws the frame the engine has just run, with the fingers' feedback, and feeds the sound.
    void Draw(const touch::TouchControls& touch);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace hm::web
