// The previewable camera: made by name from the catalogue, its one
// property "Fov" read, written and saved.
#include "engine/gameservices/previewable_camera.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gameservices/component_catalogue.h"
#include "tests/engine/gameservices/gameservices_fixture.h"

namespace Arvenne::GameServices::Test {
namespace {

class PreviewableCameraTest : public GameServicesFixture {
 protected:
  void SetUp() override {
    GameServicesFixture::SetUp();
    ComponentCatalogue::RegisterAll(&Factory());
  }
};

TEST_F(PreviewableCameraTest, ItsFieldOfViewIsAPropertyThatIsSaved) {
  const char* name = "Arvenne::GameServices::PreviewableCamera";
  ASSERT_NE(ComponentCatalogue::Find(name), nullptr);
  auto* camera = static_cast<PreviewableCamera*>(Factory().CreateComponent(StringId(name), MakeActor("Camera"), false));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetFov(), PreviewableCamera::c_fDefaultFov);
  Core::MemberTraitsInterface* fov = camera->FindMember(StringId("Fov"));
  ASSERT_NE(fov, nullptr);
  ASSERT_TRUE(fov->FromString(Factory().GetSerializationContext(), camera, String("45")));
  EXPECT_EQ(camera->GetFov(), 45.0f);
  ComponentDesc out;
  camera->Serialize(Factory().GetSerializationContext(), out, nullptr);
  ASSERT_EQ(out.GetProperties().size(), 1);
  EXPECT_EQ(std::string(out.GetProperties()[0]->name.c_str()), "Fov");
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
