/*
 * Builds a form from a picture store's component records. Record 0 holds the form's own
 * properties. Each later record is created from its class name, looked up first in the caller's
 * `extra` classes and then in the built-in ones, and is then parented, given its properties and
 * bound to its pictures. Errors are prefixed once with the store's name. The resource overloads
 * load and check the embedded store, then give its pages back.
 */
#include "export/FormStore.h"

#include <vector>

#include "forms/Components.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "widgets/ImageTri.h"

namespace varnel {

namespace {

// A function-local static, built once on first use and shared by every load.
const ComponentClasses& KnownClasses() {
  static const ComponentClasses classes = {
      ComponentClass<forms::TEdit>(),     ComponentClass<forms::TImage>(),
      ComponentClass<TImageTri>(),        ComponentClass<forms::TPanel>(),
      ComponentClass<forms::TLabel>(),    ComponentClass<forms::TPageControl>(),
      ComponentClass<forms::TTabSheet>(),
  };
  return classes;
}

}  // namespace

void LoadStoredLayout(forms::TForm& form, const PictureStore& store,
                      const ComponentClasses& extra) {
  const auto& components = store.Components();
  const std::string where = "Stored layout " + store.Name();
  try {
    for (const StoredProperty& p : components[0].properties)
      form.SetProperty(std::string(p.key), std::string(p.value));
    // Maps each record index to its created component so parent indices can be resolved; filled in
    // record order, each slot starting as the form itself.
    std::vector<forms::TComponent*> made(components.size(), &form);
    for (std::size_t i = 1; i < components.size(); ++i) {
      const StoredComponent& c = components[i];
      const std::string className(c.className);
      const ComponentFactory* factory = nullptr;
      // `extra` is searched first, so a caller's factory overrides a built-in class of the same
      // name (names compared ignoring ASCII case).
      if (auto it = extra.find(className); it != extra.end())
        factory = &it->second;
      else if (auto known = KnownClasses().find(className); known != KnownClasses().end())
        factory = &known->second;
      if (factory == nullptr)
        throw forms::Exception(where + ": component " + std::string(c.name) +
                               " has the unknown class " + className);
      // A name already on the form is rejected before anything is added.
      if (form.FindComponent(std::string(c.name)) != nullptr)
        throw forms::Exception(where + ": component " + std::string(c.name) + " appears twice");
      forms::TComponent* component = form.AddComponent((*factory)(std::string(c.name)));
      made[i] = component;
      // Only controls take a parent; a parent index of 0 leaves the parent unset.
      if (auto* control = dynamic_cast<forms::TControl*>(component); control && c.parent > 0)
        control->Parent = made[static_cast<std::size_t>(c.parent)];
      for (const StoredProperty& p : c.properties)
        component->SetProperty(std::string(p.key), std::string(p.value));
      for (const StoredPicture& p : c.pictures) {
        forms::TPicture* slot = component->PictureSlot(p.slot);
        if (slot == nullptr)
          throw forms::Exception(where + ": " + className + " " + std::string(c.name) +
                                 " has no slot " + std::string(p.slot));
        slot->Assign(p.graphic);
      }
    }
  } catch (const forms::Exception& error) {
    const std::string text = error.what();
    // A message already starting with `where` is rethrown unchanged, so the prefix appears once.
    // For example, "bad value" from SetProperty becomes "Stored layout X: bad value".
    if (text.starts_with(where)) throw;
    throw forms::Exception(where + ": " + text);
  }
}

PictureStore LoadEmbeddedStore(std::string_view resource, ReferenceRows reference) {
  const std::span<const std::uint8_t> bytes = platform::FindEmbedded(resource);
  if (bytes.empty())
    throw forms::Exception("Stored layout " + std::string(resource) + " is not in the program");
  PictureStore store = PictureStore::Load(bytes, std::string(resource), reference);
  // Checking the store read every page of it. The run needs only the pages of the pictures it
  // writes, a few at a time, so the memory goes back until they are read again.
  platform::ReleaseEmbeddedPages(bytes);
  // Record 0's class must equal the resource name, ignoring ASCII case.
  if (!platform::EqualsIgnoreAsciiCase(store.Components()[0].className, resource))
    throw forms::Exception("Stored layout " + std::string(resource) + " holds the form class " +
                           std::string(store.Components()[0].className));
  return store;
}

void LoadStoredLayout(forms::TForm& form, std::string_view resource,
                      const ComponentClasses& extra) {
  const PictureStore store = LoadEmbeddedStore(resource);
  LoadStoredLayout(form, store, extra);
  // The pages are released again once the form is built, as LoadEmbeddedStore does after checking.
  platform::ReleaseEmbeddedPages(store.Bytes());
}

// Always throws, so BindComponent never returns null.
void MissingComponent(const forms::TForm& form, std::string_view name, std::string_view className) {
  throw forms::Exception("Stored layout of " + form.Name + " lacks the component " +
                         std::string(name) + " (" + std::string(className) + ")");
}

}  // namespace varnel
