// The vehicle physics files: the sample car's files loaded onto a car built
// from actors, ancestor chains (missing, looping, too deep), the loading
// entries, saving only what differs from the ancestors, and the car list.
#include "racing/vehicle/vehicle_physic_editor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/filesystem/file_system_controller.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/racing/vehicle/car_fixture.h"
#include "tests/racing/vehicledrive/drive_fixtures.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing {
namespace {

std::string SampleFile(const char* name) {
  std::ifstream file(std::string(ARVENNE_DATA_DIR) + "/COMMON/VEHICLES/SAMPLE_RALLY/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A real file system with DATA:/ on a temporary folder holding the sample
// car's files, the editor with the framework's kinds, and a car.
class PhysicEditorTest : public CarFixture {
 protected:
  void SetUp() override {
    CarFixture::SetUp();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_sPreviousDirectory = cwd;
    ASSERT_EQ(chdir(m_oFolder.Host().c_str()), 0);
    ASSERT_EQ(Core::FileSystemController::CreateInstance(), 0);
    std::filesystem::create_directories(m_oFolder.Host("D"));
    Core::FileSystemController* files = Core::FileSystemController::GetInstance();
    ASSERT_EQ(files->Mount(m_oFolder.Path("D"), Core::E_DEFAULT), 0);
    ASSERT_EQ(files->AddAlias(Core::VirtualPath("DATA:/"), m_oFolder.Path("D")), 0);
    Put("VEHICLES/SAMPLE_RALLY/TARMAC.DYN", SampleFile("TARMAC.DYN"));
    Put("VEHICLES/SAMPLE_RALLY/GRAVEL.DYN", SampleFile("GRAVEL.DYN"));
    m_oEditor.AddVehicleKind(StringId("Arvenne::GameServices::RigidBody"), String("Body"));
    m_oEditor.AddVehicleKind(StringId("TZ5VehicleSDK"), String("Body"));
    m_oEditor.AddWheelKind(StringId("Tz5PhysicWheel"));
    m_oEditor.AddWheelKind(StringId("Tz5TyreGrip"));
  }
  void TearDown() override {
    m_oEditor.Clear();
    EXPECT_EQ(Core::FileSystemController::DestroyInstance(), 0);
    EXPECT_EQ(chdir(m_sPreviousDirectory.c_str()), 0);
    CarFixture::TearDown();
  }
  void Put(const std::string& name, const std::string& text) { m_oFolder.Put("D/" + name, text); }
  std::string Read(const std::string& name) { return m_oFolder.Get("D/" + name); }

  ::Arvenne::Core::Testing::TempFolder m_oFolder;
  std::string m_sPreviousDirectory;
  Tz5VehiclePhysicEditor m_oEditor;
};

TEST_F(PhysicEditorTest, TheSampleFilesGiveTheDriveFixturesValues) {
  const ::Arvenne::Racing::Testing::SampleCar expected;
  for (const char* file : {"TARMAC.DYN", "GRAVEL.DYN"}) {
    CarFixture::TearDown();
    CarFixture::SetUp();
    MakeCar();
    m_pVehicle->SetPhysicSettingsPath(String((std::string("DATA:/VEHICLES/SAMPLE_RALLY/") + file).c_str()));
    ::LogCapture log;
    m_oEditor.LoadDynaSettings(m_pVehicle);
    EXPECT_TRUE(log.Errors().empty()) << file << ": " << log.Take();
    EXPECT_EQ(log.Take().find("[Warning]"), std::string::npos) << file;
    EXPECT_TRUE(m_oEditor.GetPendingLoads().empty());
    const bool gravel = std::string(file) == "GRAVEL.DYN";
    EXPECT_STREQ(m_pVehicle->GetPhysicsAncestor().c_str(), gravel ? "DATA:/VEHICLES/SAMPLE_RALLY/TARMAC.DYN" : "");
    const PxVehicleEngineData& engine = m_pVehicle->GetEngineBlock();
    EXPECT_FLOAT_EQ(engine.m_fPeakTorque, expected.m_fPeakTorque);
    EXPECT_FLOAT_EQ(engine.m_fMaxOmega, expected.m_fMaxOmega);
    EXPECT_EQ(engine.m_torqueCurve.getNbDataPairs(), 5u);
    EXPECT_FLOAT_EQ(engine.m_torqueCurve.getY(1), 0.85f);
    ASSERT_EQ(m_pVehicle->GetGearRatios().size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(m_pVehicle->GetGearRatios()[i], expected.m_forwardRatios[i]);
    EXPECT_FLOAT_EQ(m_pVehicle->GetGearsBlock().m_afRatios[0], -expected.m_fReverseRatio);
    EXPECT_FLOAT_EQ(m_pVehicle->GetDifferentialBlock().m_fSharpness, expected.m_fSharpness);
    EXPECT_FLOAT_EQ(m_pVehicle->GetExtendedBlock().m_fDragForce, expected.m_fDragForce);
    for (int w = 0; w < 4; ++w) {
      const Tz5PhysicWheel& wheel = *m_apWheels[w];
      EXPECT_FLOAT_EQ(wheel.GetWheelData().m_fRadius, expected.m_fWheelRadius) << w;
      EXPECT_FLOAT_EQ(wheel.GetWheelData().m_fMaxBrakeTorque, expected.m_afMaxBrakeTorque[w / 2]) << w;
      EXPECT_FLOAT_EQ(wheel.GetSuspensionData().m_fSpringStrength,
                      gravel ? expected.m_fGravelSpringStrength : expected.m_fSpringStrength)
          << w;
      EXPECT_FLOAT_EQ(wheel.GetTireData().m_aafFrictionVsSlipGraph[1][1], expected.m_aafGripCurve[1][1]);
    }
  }
}

// The car's and each wheel's resource loading apply the file; the fifth
// call ends the entry.
TEST_F(PhysicEditorTest, ResourceLoadingOfTheCarAndItsWheelsAppliesTheFile) {
  MakeCar();
  m_pVehicle->SetPhysicSettingsPath(String("DATA:/VEHICLES/SAMPLE_RALLY/GRAVEL.DYN"));
  GameServices::CreationDesc desc;
  m_pVehicle->LoadResources(desc, Context());
  ASSERT_EQ(m_oEditor.GetPendingLoads().size(), 1);
  EXPECT_FLOAT_EQ(m_pVehicle->GetEngineBlock().m_fPeakTorque, 420.0f);
  for (int w = 0; w < 4; ++w) {
    EXPECT_EQ(m_oEditor.GetPendingLoads().size(), 1) << w;
    m_apWheels[w]->LoadResources(desc, Context());
    EXPECT_FLOAT_EQ(m_apWheels[w]->GetSuspensionData().m_fSpringStrength, 36000.0f) << w;
  }
  EXPECT_TRUE(m_oEditor.GetPendingLoads().empty());
}

TEST_F(PhysicEditorTest, LoadingEntriesCountFiveCallsAndAreReused) {
  MakeCar();
  m_pVehicle->SetPhysicSettingsPath(String("DATA:/VEHICLES/SAMPLE_RALLY/TARMAC.DYN"));
  const int index = m_oEditor.GetLoadingVehicleIndex(*m_pVehicle);
  ASSERT_EQ(index, 0);
  EXPECT_EQ(m_oEditor.GetLoadingVehicleIndex(*m_pVehicle), 0);
  GameServices::Actor& car = *m_pVehicle->GetOwner();
  m_oEditor.OnVehicleLoaded(car);
  for (int w = 0; w < 3; ++w) m_oEditor.OnWheelLoaded(*m_apWheels[w]->GetOwner());
  EXPECT_EQ(m_oEditor.GetPendingLoads().size(), 1);
  m_oEditor.OnWheelLoaded(*m_apWheels[3]->GetOwner());
  EXPECT_TRUE(m_oEditor.GetPendingLoads().empty());
  // An empty path with the override off: the car is not touched.
  CarFixture::TearDown();
  CarFixture::SetUp();
  MakeCar();
  m_pVehicle->SetTorqueCurveLengthProperty(7);
  m_oEditor.OnVehicleLoaded(*m_pVehicle->GetOwner());
  EXPECT_TRUE(m_oEditor.GetPendingLoads().empty());
  EXPECT_EQ(m_pVehicle->GetEngineBlock().m_torqueCurve.getNbDataPairs(), 7u);
  // An unreadable file: logged, no entry.
  m_pVehicle->SetPhysicSettingsPath(String("DATA:/NONE.DYN"));
  ::LogCapture log;
  EXPECT_EQ(m_oEditor.GetLoadingVehicleIndex(*m_pVehicle), -1);
  EXPECT_NE(log.Take().find("Failed reading file DATA:/NONE.DYN"), std::string::npos);
}

TEST_F(PhysicEditorTest, AncestorChainsMissingLoopingAndTooDeep) {
  MakeCar();
  const std::string own =
      "<InstanceOf value=\"%s\" />\n<TZ5VehicleSDK>\n    <props>\n        <prop name=\"Engine Peak torque\" "
      "value=\"%s\" />\n    </props>\n</TZ5VehicleSDK>\n";
  auto file = [&own](const std::string& ancestor, const std::string& torque) {
    std::string text = own;
    text.replace(text.find("%s"), 2, ancestor);
    text.replace(text.find("%s"), 2, torque);
    return text;
  };
  // A missing ancestor: logged, the file's own values still apply.
  Put("A.DYN", file("DATA:/MISSING.DYN", "111"));
  m_pVehicle->SetPhysicSettingsPath(String("DATA:/A.DYN"));
  {
    ::LogCapture log;
    m_oEditor.LoadDynaSettings(m_pVehicle);
    EXPECT_NE(log.Take().find("Can't open Ancestor DATA:/MISSING.DYN file"), std::string::npos);
  }
  EXPECT_FLOAT_EQ(m_pVehicle->GetEngineBlock().m_fPeakTorque, 111.0f);
  // A three-level chain applies the deepest first: the nearest wins.
  Put("B.DYN", file("DATA:/C.DYN", "222"));
  Put("C.DYN", file("", "333"));
  Put("A.DYN", file("DATA:/B.DYN", "111"));
  Put("D.DYN", "<InstanceOf value=\"DATA:/B.DYN\" />\n<TZ5VehicleSDK>\n    <props />\n</TZ5VehicleSDK>\n");
  m_pVehicle->SetPhysicSettingsPath(String("DATA:/D.DYN"));
  m_oEditor.LoadDynaSettings(m_pVehicle);
  EXPECT_FLOAT_EQ(m_pVehicle->GetEngineBlock().m_fPeakTorque, 222.0f);
  // Loops (a file naming itself, two naming each other) are cut with an error.
  Put("SELF.DYN", file("DATA:/SELF.DYN", "444"));
  Put("E.DYN", file("DATA:/F.DYN", "555"));
  Put("F.DYN", file("DATA:/E.DYN", "666"));
  for (const char* path : {"DATA:/SELF.DYN", "DATA:/E.DYN"}) {
    ::LogCapture log;
    EXPECT_NE(m_oEditor.DeserializePhysicAncestor(String(path), *m_pVehicle), nullptr);
    EXPECT_FALSE(log.Errors().empty()) << path;
  }
  // A missing props child is an error and an empty description.
  Put("G.DYN", "<InstanceOf value=\"\" />\n<TZ5VehicleSDK />\n");
  ::LogCapture log;
  Tz5PhysicAncestor* g = m_oEditor.DeserializePhysicAncestor(String("DATA:/G.DYN"), *m_pVehicle);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(log.Take().find("Component child node must be props"), std::string::npos);
  // A file without the rigid body's element warns that the node is missing.
  EXPECT_NE(m_oEditor.DeserializePhysicAncestor(String("DATA:/C.DYN"), *m_pVehicle), nullptr);
  EXPECT_NE(log.Take().find("Node Arvenne::GameServices::RigidBody not found in the DYN file"), std::string::npos);
}

TEST_F(PhysicEditorTest, SavingWritesWhatDiffersSortedAndReloadsTheSame) {
  MakeCar();
  m_pVehicle->SetPhysicSettingsPath(String("DATA:/VEHICLES/SAMPLE_RALLY/GRAVEL.DYN"));
  m_oEditor.LoadDynaSettings(m_pVehicle);
  // As the wheels' start does: the brake totals from the wheels.
  m_apWheels[0]->DeriveBrakeDistribution();
  // Without an ancestor every tuning value is written, sorted without regard
  // to case, four spaces a level.
  m_pVehicle->SetPhysicSettingsPath(String("DATA:/FULL.DYN"));
  m_pVehicle->SetPhysicsAncestor(String());
  m_oEditor.SaveDynaSettings(m_pVehicle);
  const std::string full = Read("FULL.DYN");
  ASSERT_EQ(full.rfind("<InstanceOf value=\"\" />\n<Arvenne::GameServices::RigidBody>\n    <props />\n", 0), 0u) << full;
  EXPECT_NE(full.find("        <prop name=\"AeroSideSurface\" value=\"5\" />"), std::string::npos);
  EXPECT_EQ(full.find("Physic settings path"), std::string::npos);
  std::istringstream lines(full);
  std::string line, previous;
  int props = 0;
  while (std::getline(lines, line)) {
    const size_t at = line.find("<prop name=\"");
    if (at == std::string::npos) {
      previous.clear();
      continue;
    }
    const std::string name = line.substr(at + 12, line.find('"', at + 12) - at - 12);
    EXPECT_LE(strcasecmp(previous.c_str(), name.c_str()), 0) << previous << " / " << name;
    previous = name;
    ++props;
  }
  EXPECT_GT(props, 200);
  // All inherited: every element with an empty props.
  m_pVehicle->SetPhysicSettingsPath(String("DATA:/CHILD.DYN"));
  m_pVehicle->SetPhysicsAncestor(String("DATA:/FULL.DYN"));
  m_oEditor.SaveDynaSettings(m_pVehicle);
  const std::string child = Read("CHILD.DYN");
  EXPECT_EQ(child.find("<prop "), std::string::npos) << child;
  EXPECT_NE(child.find("<TZ5VehicleSDK>\n    <props />\n</TZ5VehicleSDK>"), std::string::npos) << child;
  EXPECT_NE(child.find("<front_left_wheel>\n    <Tz5PhysicWheel>\n        <props />"), std::string::npos) << child;
  // One change: only it.
  Set(*m_pVehicle, "AeroFrontWingCx", 0.25f);
  Set(*m_apWheels[2], "Wheel Mass", 12.0f);
  m_oEditor.SaveDynaSettings(m_pVehicle);
  const std::string changed = Read("CHILD.DYN");
  EXPECT_NE(changed.find("<TZ5VehicleSDK>\n    <props>\n        <prop name=\"AeroFrontWingCx\" value=\"0.25\" />\n    "
                         "</props>"),
            std::string::npos)
      << changed;
  EXPECT_NE(changed.find("<prop name=\"Wheel Mass\" value=\"12\" />"), std::string::npos);
  // Load, save, reload: the same texts.
  CarFixture::TearDown();
  CarFixture::SetUp();
  MakeCar();
  m_pVehicle->SetPhysicSettingsPath(String("DATA:/CHILD.DYN"));
  m_oEditor.LoadDynaSettings(m_pVehicle);
  EXPECT_FLOAT_EQ(Get<float>(*m_pVehicle, "AeroFrontWingCx"), 0.25f);
  EXPECT_FLOAT_EQ(m_apWheels[2]->GetWheelData().m_fMass, 12.0f);
  m_oEditor.SaveDynaSettings(m_pVehicle);
  EXPECT_EQ(Read("CHILD.DYN"), changed);
  // Without a path: an error, nothing written.
  m_pVehicle->SetPhysicSettingsPath(String());
  ::LogCapture log;
  m_oEditor.SaveDynaSettings(m_pVehicle);
  EXPECT_NE(log.Take().find("Physic settings path not set on vehicle car"), std::string::npos);
}

TEST_F(PhysicEditorTest, UnregisteringShiftsTheSelection) {
  GameServices::Actor* cars[3] = {MakeActor("a"), MakeActor("b"), MakeActor("c")};
  for (GameServices::Actor* car : cars) m_oEditor.RegisterVehicle(car);
  m_oEditor.RegisterVehicle(cars[1]);
  EXPECT_EQ(m_oEditor.GetVehicleCount(), 3);
  EXPECT_EQ(m_oEditor.GetSelectedIndex(), 0);
  m_oEditor.SelectVehicle(2);
  m_oEditor.SelectVehicle(7);
  EXPECT_EQ(m_oEditor.GetSelectedIndex(), 2);
  // An earlier car goes: the selection moves down with its car.
  EXPECT_TRUE(m_oEditor.UnregisterVehicle(cars[0]));
  EXPECT_EQ(m_oEditor.GetSelectedIndex(), 1);
  EXPECT_EQ(m_oEditor.GetSelectedVehicle(), cars[2]);
  // The selected car goes: 0 is selected.
  EXPECT_TRUE(m_oEditor.UnregisterVehicle(cars[2]));
  EXPECT_EQ(m_oEditor.GetSelectedIndex(), 0);
  EXPECT_EQ(m_oEditor.GetSelectedVehicle(), cars[1]);
  EXPECT_FALSE(m_oEditor.UnregisterVehicle(cars[2]));
  EXPECT_EQ(Tz5VehiclePhysicEditor::NormaliseAncestorPath(String("RUNTIME:/COMMON/CARS/A.DYN")), String("DATA:/CARS/A.DYN"));
}

}  // namespace
}  // namespace Arvenne::Racing
