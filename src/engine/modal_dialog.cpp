// The widget pack's modal dialog: one shared instance that builds its own objects (a dimming scrim over
// the whole canvas, a box with a title and a message, an optional confirm button and a close button) in
// the running scene the first time it is shown there, and builds them again after a scene change.
#include <string>

#include "platform/log.h"
#include "platform/layout.h"
#include "platform/modal.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace hm {

namespace {

struct DialogObjects {
    GameObject::Ref root;
    std::string sceneName;
    Text* title = nullptr;
    Text* message = nullptr;
    GameObject* confirm = nullptr;
};

DialogObjects& Objects() {
    static DialogObjects objects;
    return objects;
}

GameObject* Placed(const std::string& name, GameObject* parent, Rect r) {
    GameObject* o = CreateObject(name, parent);
    o->SetRect(r.x, r.y, r.w, r.h);
    return o;
}

Text* Label(const std::string& name, GameObject* parent, Rect r, float size) {
    auto* t = Placed(name, parent, r)->AddComponent<Text>();
    t->fontSize = size;
    return t;
}

Button* DialogButton(const std::string& name, GameObject* parent, Rect r, const std::string& caption, Color color) {
    GameObject* o = Placed(name, parent, r);
    o->AddComponent<Image>()->color = color;
    auto* b = o->AddComponent<Button>();
    b->normalColor = color;
    Label("Text", o, r, 26.0f)->text = caption;
    return b;
}

void Build(DialogObjects& d) {
    constexpr Rect kBox{340, 200, 600, 320};
    GameObject* root = Placed("ModalDialog", nullptr, Rect{0, 0, kCanvasWidth, kCanvasHeight});
    root->SetAnchors(layout::Stretch());
    root->AddComponent<Image>()->color = Color{0.02f, 0.03f, 0.05f, 0.72f};
    GameObject* box = Placed("Box", root, kBox);
    box->AddComponent<Image>()->color = Color{0.12f, 0.14f, 0.19f, 0.98f};
    d.title = Label("Title", box, Rect{kBox.x + 20, kBox.y + 20, kBox.w - 40, 56}, 34.0f);
    d.message = Label("Message", box, Rect{kBox.x + 20, kBox.y + 90, kBox.w - 40, 120}, 26.0f);
    Button* confirm = DialogButton("ConfirmButton", box, Rect{kBox.x + 60, kBox.y + 236, 220, 60}, "OK",
                                   Color{0.25f, 0.62f, 0.32f, 1.0f});
    confirm->onClick.AddListener(HM_HANDLER(&ModalDialog::Instance(), ModalDialog, Confirm));
    d.confirm = confirm->gameObject();
    Button* close = DialogButton("CloseButton", box, Rect{kBox.x + 320, kBox.y + 236, 220, 60}, "Close",
                                 Color{0.72f, 0.18f, 0.16f, 1.0f});
    close->onClick.AddListener(HM_HANDLER(&ModalDialog::Instance(), ModalDialog, Close));
    d.root = GameObject::Ref{root};
    d.sceneName = SceneManager::ActiveSceneName();
}

// The objects of the running scene, or nothing when they went with an earlier scene.
GameObject* LiveRoot(DialogObjects& d) {
    GameObject* root = d.root.get();
    if (!root || root->destroyed() || d.sceneName != SceneManager::ActiveSceneName()) return nullptr;
    return root;
}

}  // namespace

ModalDialog& ModalDialog::Instance() {
    static ModalDialog dialog;
    return dialog;
}

void ModalDialog::Show(const std::string& title, const std::string& message, bool showConfirm) {
    title_ = title;
    message_ = message;
    DialogObjects& d = Objects();
    if (!LiveRoot(d)) Build(d);
    d.title->text = title;
    d.message->text = message;
    d.confirm->SetActive(showConfirm);
    d.root->SetActive(true);
}

void ModalDialog::Close() {
    if (GameObject* root = LiveRoot(Objects())) root->SetActive(false);
}

bool ModalDialog::isShown() const {
    GameObject* root = LiveRoot(Objects());
    return root && root->activeSelf();
}

}  // namespace hm
