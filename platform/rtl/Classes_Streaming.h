// Component streaming in the binary form ("TPF0"): TFiler, TWriter, TReader, the fix-up of
// component references, and the helpers that write and read whole components.
//
// Writing honours each property's default and stored flag; nested persistents are written as
// dotted names ("Font.Size"), collections as collection values, component references as names
// relative to the lookup root, events by the name the root publishes the method under. Reading
// sets csLoading and csReading on every component it makes, then calls Loaded on all of them
// once every property (and every reference) is in place.
#pragma once

#include <functional>
#include <vector>

#include "Classes_Collection.h"
#include "Classes_Component.h"
#include "Classes_Streams.h"
#include "Classes_ValueType.h"
#include "TypInfo.h"

class TReader;
class TWriter;
class TFiler;

using TReaderProc = TEvent<void(TReader*)>;
using TWriterProc = TEvent<void(TWriter*)>;
using TStreamProc = TEvent<void(TStream*)>;

class TFiler : public TObject {
  VYX_CLASS(TFiler, TObject)
  TFiler(TStream* Stream, Integer BufSize);
  ~TFiler() override = default;

  // Reads or writes the defined property Name; the writer writes it only when HasData.
  virtual void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) = 0;
  // As DefineProperty, for a block of bytes streamed as a vaBinary value.
  virtual void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData, bool HasData) = 0;
  virtual void FlushBuffer() = 0;

  TComponent* Root() const { return FRoot; }
  virtual void SetRoot(TComponent* Value) { FRoot = Value; }
  TComponent* LookupRoot() const { return FLookupRoot; }
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* Value) { FAncestor = Value; }
  bool IgnoreChildren() const { return FIgnoreChildren; }
  void SetIgnoreChildren(bool Value) { FIgnoreChildren = Value; }
  TStream* Stream() const { return FStream; }

 protected:
  TStream* FStream;
  std::vector<Byte> FBuffer;
  Integer FBufPos = 0;
  Integer FBufEnd = 0;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
  TPersistent* FAncestor = nullptr;
  bool FIgnoreChildren = false;
};

using TFindAncestorEvent = TEvent<void(TWriter* Writer, TComponent* Component, const String& Name,
                                       TComponent*& Ancestor, TComponent*& RootAncestor)>;

class TWriter : public TFiler {
  VYX_CLASS(TWriter, TFiler)
  TWriter(TStream* Stream, Integer BufSize = 4096);
  // Flushes what is buffered to the stream.
  ~TWriter() override;

  void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
  void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData, bool HasData) override;
  void FlushBuffer() override;
  void SetRoot(TComponent* Value) override;

  void Write(const void* Buf, Integer Count);
  Int64 GetPosition() const;
  void SetPosition(Int64 Value);
  Int64 Position() const { return GetPosition(); }

  void WriteValue(TValueType Value);
  void WriteBoolean(bool Value);
  void WriteChar(Char Value);
  void WriteWideChar(WideChar Value);
  void WriteInteger(Integer Value) { WriteInteger(Int64(Value)); }
  void WriteInteger(Int64 Value);  // the smallest of vaInt8, vaInt16, vaInt32, vaInt64
  void WriteFloat(Extended Value);
  void WriteSingle(Single Value);
  void WriteCurrency(Currency Value);
  void WriteDate(TDateTime Value);
  void WriteString(const String& Value);  // vaString up to 255 bytes, then vaLString
  void WriteWideString(const WideString& Value);
  void WriteUTF8String(const String& Utf8);
  // False, True, nil and Null are written as their value types.
  void WriteIdent(const String& Ident);
  // A short string without a value type: names of classes, components and properties.
  void WriteStr(const String& Value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  void WriteSet(PTypeInfo SetType, Integer Value);
  void WriteVariant(const Variant& Value);
  void WriteCollection(TCollection* Value);
  void WriteBinary(TStreamProc WriteData);
  void WriteSignature();
  void WritePrefix(TFilerFlags Flags, Integer AChildPos);

  // The whole of Root: signature, then Root and its children.
  void WriteRootComponent(TComponent* Root);
  // Root as it differs from Ancestor (which may be nullptr).
  void WriteDescendent(TComponent* Root, TComponent* AAncestor);
  void WriteComponent(TComponent* Component);
  // The header, properties and children of Instance (TComponent::WriteState calls it).
  void WriteData(TComponent* Instance);
  // The stored properties that differ from their defaults, then the defined ones.
  void WriteProperties(TPersistent* Instance);
  virtual void WriteProperty(TPersistent* Instance, PPropInfo PropInfo);
  void WritePropName(const String& PropName);

  const String& PropPath() const { return FPropPath; }
  TFindAncestorEvent OnFindAncestor;

 protected:
  // The text a reference to Component is written as: "Name", "Owner", "Form2.Name" or "".
  virtual String GetComponentValue(TComponent* Component);
  // The name an event is written as: the method the lookup root publishes, or "".
  virtual String GetMethodName(const TMethod& Method);
  bool IsDefaultValue(TPersistent* Instance, PPropInfo PropInfo);

 private:
  void WriteBuffer();
  void WriteChildren(TComponent* Component);
  String FPropPath;
  Integer FChildPos = 0;
  TComponent* FRootAncestor = nullptr;
  std::vector<TComponent*> FAncestorChildren;  // children of the current ancestor, by name
};

using TFindMethodEvent = TEvent<void(TReader* Reader, const String& MethodName, void*& Address, bool& Error)>;
using TSetNameEvent = TEvent<void(TReader* Reader, TComponent* Component, String& Name)>;
using TReadComponentsProc = std::function<void(TComponent* Component)>;
using TReaderError = TEvent<void(TReader* Reader, const String& Message, bool& Handled)>;
using TFindComponentClassEvent = TEvent<void(TReader* Reader, const String& ClassName, TComponentClass& ComponentClass)>;
using TCreateComponentEvent = TEvent<void(TReader* Reader, TComponentClass ComponentClass, TComponent*& Component)>;
using TReferenceNameEvent = TEvent<void(TReader* Reader, String& Name)>;

class TReader : public TFiler {
  VYX_CLASS(TReader, TFiler)
  TReader(TStream* Stream, Integer BufSize = 4096);
  // Leaves the stream right after the last byte read.
  ~TReader() override;

  void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
  void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData, bool HasData) override;
  void FlushBuffer() override;
  // Root is also the lookup root: events and references read are resolved against it.
  void SetRoot(TComponent* Value) override;
  // Resolves the component references read so far against Root (done by ReadRootComponent and
  // ReadComponents; for properties read one by one with ReadProperty, call it when done). What
  // stays unresolved waits for GlobalFixupReferences.
  void FixupReferences();

  // Raises EReadError "Stream read error" when the stream ends first.
  void Read(void* Buf, Integer Count);
  Int64 GetPosition() const;
  void SetPosition(Int64 Value);
  Int64 Position() const { return GetPosition(); }

  TValueType ReadValue();
  TValueType NextValue();
  void CheckValue(TValueType Value);  // the next value must be Value
  bool EndOfList();
  void ReadListBegin() { CheckValue(vaList); }
  void ReadListEnd() { CheckValue(vaNull); }
  void SkipValue();
  bool ReadBoolean();
  Char ReadChar();
  WideChar ReadWideChar();
  Integer ReadInteger();  // vaInt8..vaInt32; a larger value raises "Invalid property value"
  Int64 ReadInt64();
  Extended ReadFloat();   // any float or integer value
  Single ReadSingle();
  Currency ReadCurrency();
  TDateTime ReadDate();
  String ReadString();    // the wide forms are converted to the code page
  WideString ReadWideString();
  String ReadIdent();     // vaIdent, and False/True/nil/Null as their names
  String ReadStr();
  Integer ReadSet(PTypeInfo SetType);
  Variant ReadVariant();
  void ReadCollection(TCollection* Collection);
  void ReadSignature();   // raises EReadError "Invalid stream format"
  void ReadPrefix(TFilerFlags& Flags, Integer& AChildPos);

  // Reads a root component; Root nullptr makes it from its registered class.
  TComponent* ReadRootComponent(TComponent* ARoot);
  // Reads one component: Component nullptr makes it (owned by Owner, child of Parent).
  TComponent* ReadComponent(TComponent* Component);
  // Reads the components that follow as children of AOwner/AParent, calling Proc for each.
  void ReadComponents(TComponent* AOwner, TComponent* AParent, const TReadComponentsProc& Proc);
  // The properties and children of Instance (TComponent::ReadState calls it).
  void ReadData(TComponent* Instance);
  // One property: its name (a dotted path into nested persistents or a defined property) and value.
  void ReadProperty(TPersistent* AInstance);

  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* Value) { FParent = Value; }
  const String& PropName() const { return FPropName; }

  TFindMethodEvent OnFindMethod;
  TSetNameEvent OnSetName;
  TReaderError OnError;
  TFindComponentClassEvent OnFindComponentClass;
  TCreateComponentEvent OnCreateComponent;
  TReferenceNameEvent OnReferenceName;

 protected:
  // True when OnError handled Message (the value is then skipped).
  virtual bool Error(const String& Message);
  // The class named ClassName: OnFindComponentClass, then the registry. Raises EClassNotFound
  // "Class %s not found"; a registered class that is no component is refused the same way.
  virtual TComponentClass FindComponentClass(const String& ClassName);
  // The entry of the root's published method: the root, then OnFindMethod; nullptr when absent.
  virtual void* FindMethod(TComponent* ARoot, const String& MethodName);
  virtual void SetName(TComponent* Component, String& Name);
  virtual void ReadPropValue(TPersistent* Instance, PPropInfo PropInfo);

 private:
  void ReadDataInner(TComponent* Instance);
  void FillBuffer();
  void SkipSetBody();
  void SkipProperty();
  void SkipComponent(bool SkipHeader);
  [[noreturn]] void PropValueError();
  [[noreturn]] void PropertyError(const String& Name);
  void EnterNesting();

  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  String FPropName;
  bool FCanHandleExcepts = false;
  int FDepth = 0;
  std::vector<TComponent*> FLoaded;
  std::vector<TComponent*> FCreated;  // made by this reader, freed again when the read fails
  std::vector<TComponent*>* FLoadedList = nullptr;
  friend struct TReaderNesting;
};

// Reading several roots whose references cross (forms that name each other's components):
// loaded components wait in a global list; NotifyGlobalLoading calls Loaded on them, and
// EndGlobalLoading closes the bracket.
void BeginGlobalLoading();
void NotifyGlobalLoading();
void EndGlobalLoading();
// Resolves the references still pending, now that more roots exist.
void GlobalFixupReferences();
// Drops pending references of Root's components (Root nullptr: all), or those to RootName only.
void RemoveFixupReferences(TComponent* Root, const String& RootName);
// The component at a dotted path ("Panel1.Button1") below Root, or through FindGlobalComponent.
TComponent* FindNestedComponent(TComponent* Root, const String& NamePath);
// The names of pending references (for diagnostics and tests).
std::vector<String> GetFixupReferenceNames(TComponent* Root);

// Whole components in a stream.
void WriteComponentToStream(TStream* Stream, TComponent* Instance);  // TStream.WriteComponent
void WriteDescendentToStream(TStream* Stream, TComponent* Instance, TComponent* Ancestor);
// TStream.ReadComponent: into Instance, or a new component of the stream's class when nullptr.
TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance);
// A stream's component file: written atomically (temporary file renamed over the old one).
void WriteComponentResFile(const String& FileName, TComponent* Instance);
TComponent* ReadComponentResFile(const String& FileName, TComponent* Instance);

// Builds a root (Instance, or a new one owned by Owner) from its text form ("object Form1:
// TForm1 ... end"): every component gets Loaded after all are read, then the root's DoCreate.
// Needs the text converter (ObjectTextToBinary); the classes named must be registered.
TComponent* ReadComponentFromText(const String& Text, TComponent* Instance, TComponent* Owner = nullptr);
// The text form of Instance.
String WriteComponentToText(TComponent* Instance);
