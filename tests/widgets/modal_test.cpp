// The modal test button and the modal dialog it opens.
#include <gtest/gtest.h>

#include "armory/EngineScene.h"
#include "menus/ModalByScript.h"
#include "platform/modal.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace hm {
namespace {

using componenttest::EngineScene;

class ModalTest : public EngineScene {
protected:
    // Loads a scene holding only the button object and points the button field at the new
    // component. A second call replaces the scene, so pointers taken from the earlier one must not
    // be used afterwards.
    void Build() {
        Load([this] { button = CreateObject("DialogButton")->AddComponent<ModalByScript>(); });
        Frames(1);
    }
    // Gives null both for a missing object and for one without a Text, so tests assert on the
    // result before reading through it.
    static Text* TextAt(const char* path) {
        GameObject* o = FindByPath(path);
        return o ? o->GetComponent<Text>() : nullptr;
    }
    ModalByScript* button = nullptr;
};

TEST_F(ModalTest, DisplayModalShowsTheTestTextsWithConfirm) {
    Build();
    ModalDialog& dialog = ModalDialog::Instance();
    EXPECT_FALSE(dialog.isShown());
    button->DisplayModal();
    EXPECT_TRUE(dialog.isShown());
    EXPECT_EQ(dialog.title(), "Test");
    EXPECT_EQ(dialog.message(), "Message");
    // The dialog's own strings were checked above; these are the texts on the widgets, which could
    // differ from them.
    ASSERT_NE(TextAt("ModalDialog/Box/Title"), nullptr);
    EXPECT_EQ(TextAt("ModalDialog/Box/Title")->text, "Test");
    EXPECT_EQ(TextAt("ModalDialog/Box/Message")->text, "Message");
    GameObject* confirm = FindByPath("ModalDialog/Box/ConfirmButton");
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->activeInHierarchy());
    EXPECT_TRUE(FindByPath("ModalDialog/Box/CloseButton")->activeInHierarchy());
}

TEST_F(ModalTest, CloseButtonHidesAndConfirmCanBeLeftOut) {
    Build();
    ModalDialog& dialog = ModalDialog::Instance();
    dialog.Show("Title", "Body", false);
    // activeSelf reads the button's own flag, so a hidden parent can't make this pass.
    EXPECT_FALSE(FindByPath("ModalDialog/Box/ConfirmButton")->activeSelf());
    FindByPath("ModalDialog/Box/CloseButton")->GetComponent<Button>()->Click();
    EXPECT_FALSE(dialog.isShown());
    EXPECT_FALSE(FindByPath("ModalDialog")->activeSelf());
    // Showing the dialog with confirm after showing it without has to turn the button back on, or
    // the earlier choice would stick.
    button->DisplayModal();
    EXPECT_TRUE(FindByPath("ModalDialog/Box/ConfirmButton")->activeSelf());
    FindByPath("ModalDialog/Box/ConfirmButton")->GetComponent<Button>()->Click();
    EXPECT_FALSE(dialog.isShown());
}

TEST_F(ModalTest, DialogIsBuiltAgainInTheNextScene) {
    Build();
    button->DisplayModal();
    Frames(1);
    Build();  // a new scene: the old dialog went with the old one
    ModalDialog& dialog = ModalDialog::Instance();
    EXPECT_FALSE(dialog.isShown());
    // Asking for the instance creates no objects; the dialog's tree appears once it is shown.
    EXPECT_EQ(FindByPath("ModalDialog"), nullptr);
    button->DisplayModal();
    EXPECT_TRUE(dialog.isShown());
    ASSERT_NE(TextAt("ModalDialog/Box/Message"), nullptr);
    EXPECT_EQ(TextAt("ModalDialog/Box/Message")->text, "Message");
    // FindByPath returns a single object and would not reveal a duplicate, so the roots are
    // counted.
    int dialogs = 0;
    for (GameObject* root : RootObjects())
        if (root->name() == "ModalDialog") ++dialogs;
    EXPECT_EQ(dialogs, 1);
}

}  // namespace
}  // namespace hm
