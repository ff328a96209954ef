// Model paths and their text forms in the object factory's context.
#include "engine/gameservices/model.h"

#include <gtest/gtest.h>

#include "engine/reflection/member_makers.h"
#include "tests/engine/gameservices/gameservices_fixture.h"

namespace Arvenne::GameServices::Test {

class ModelHolder : public Core::MemberRegistry {
  QV_MEMBER_REGISTRY(ModelHolder);

 public:
  Model m_oModel;
  TreeModel m_oTree;
  Array<Model> m_aModels;
};

}  // namespace Arvenne::GameServices::Test

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Test::ModelHolder, "Arvenne::GameServices::Test::ModelHolder",
                          Arvenne::Core::MemberRegistry)

namespace Arvenne::GameServices::Test {

void ModelHolder::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Model", &ModelHolder::m_oModel));
  map.Add(Core::MakeOffsetMember("Tree", &ModelHolder::m_oTree));
  map.Add(Core::MakeOffsetMember("Models", &ModelHolder::m_aModels));
}

namespace {

TEST(Model, TextIsThePathAsStored) {
  Model model;
  EXPECT_TRUE(model.GetPath().empty());
  EXPECT_TRUE(Model::Deserialize(model, String("DATA:CARS/CAR01.QMD")));
  String text;
  EXPECT_TRUE(Model::Serialize(model, text));
  EXPECT_STREQ(text.c_str(), "DATA:CARS/CAR01.QMD");
  EXPECT_TRUE(Model::Deserialize(model, String("")));
  EXPECT_TRUE(model.GetPath().empty());
  EXPECT_EQ(Core::TypeInfoTraits<Model>::GetTypeInfo()->GetTypeName(), StringId("Arvenne::GameServices::Model"));
  EXPECT_EQ(Core::TypeInfoTraits<TreeModel>::GetTypeInfo()->GetTypeName(),
            StringId("Arvenne::GameServices::TreeModel"));
}

TEST(Model, ListsWriteCommasAndReadBothForms) {
  Array<Model> models(2);
  models[0].SetPath(String("DATA:A.QMD"));
  models[1].SetPath(String("DATA:B.QMD"));
  String text;
  EXPECT_TRUE(SerializeModelArray(models, text));
  EXPECT_STREQ(text.c_str(), "{DATA:A.QMD},{DATA:B.QMD}");
  for (const char* form : {"{DATA:A.QMD},{DATA:B.QMD}", "{DATA:A.QMD}{DATA:B.QMD}"}) {
    Array<Model> read(5);
    EXPECT_TRUE(DeserializeModelArray(read, String(form)));
    EXPECT_EQ(read, models) << form;
  }
}

class ModelFactoryTest : public GameServicesFixture {};

TEST_F(ModelFactoryTest, MembersReadAndWriteThroughTheFactoryContext) {
  Core::SerializationContext& context = Factory().GetSerializationContext();
  ModelHolder holder;
  EXPECT_TRUE(holder.FindMember(StringId("Model"))->FromString(context, &holder, String("DATA:X.QMD")));
  EXPECT_STREQ(holder.m_oModel.GetPath().c_str(), "DATA:X.QMD");
  EXPECT_TRUE(holder.FindMember(StringId("Tree"))->FromString(context, &holder, String("DATA:T.QTR")));
  EXPECT_STREQ(holder.m_oTree.GetPath().c_str(), "DATA:T.QTR");
  EXPECT_TRUE(holder.FindMember(StringId("Models"))->FromString(context, &holder, String("{DATA:A.QMD}{DATA:B.QMD}")));
  ASSERT_EQ(holder.m_aModels.size(), 2);
  String text;
  EXPECT_TRUE(holder.FindMember(StringId("Models"))->ToString(context, &holder, &text));
  EXPECT_STREQ(text.c_str(), "{DATA:A.QMD},{DATA:B.QMD}");
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
