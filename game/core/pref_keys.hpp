#pragma once
// Every preference key the game reads, writes or deletes, with its type and the default
// its readers use. Game code names keys only through this header, never by literal, so a
// misspelt key is a compile error instead of a setting that silently never loads.
//
// Key kinds:
//   IntKey, FloatKey, StringKey  value keys; `fallback` is what a read of an absent key
//                                gives (the store's own default unless the game says
//                                otherwise)
//   FlagKey                      only presence matters: set writes the int 1, clear deletes
//   DeletedKey                   a key the game only ever deletes (left by older data)
//
// Section index: key types and helpers; settings and progress; match blackboard; keys
// nobody reads; language and region rules.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/prefs_store.hpp"

namespace hw::game::keys {

// ---- key types and helpers --------------------------------------------------------------

struct IntKey {
  std::string_view name;
  std::int32_t fallback = 0;
};
struct FloatKey {
  std::string_view name;
  float fallback = 0.0f;
};
struct StringKey {
  std::string_view name;
  std::string_view fallback = {};
};
struct FlagKey {
  std::string_view name;
};
struct DeletedKey {
  std::string_view name;
};

using engine::PrefsStore;

inline std::int32_t get(const PrefsStore& p, IntKey k) { return p.get_int(k.name, k.fallback); }
inline std::int32_t get(const PrefsStore& p, IntKey k, std::int32_t fallback) { return p.get_int(k.name, fallback); }
inline float get(const PrefsStore& p, FloatKey k) { return p.get_float(k.name, k.fallback); }
inline float get(const PrefsStore& p, FloatKey k, float fallback) { return p.get_float(k.name, fallback); }
inline std::string get(const PrefsStore& p, StringKey k) { return p.get_string(k.name, k.fallback); }
inline std::string get(const PrefsStore& p, StringKey k, std::string_view fallback) {
  return p.get_string(k.name, fallback);
}

inline void set(PrefsStore& p, IntKey k, std::int32_t v) { p.set_int(k.name, v); }
inline void set(PrefsStore& p, FloatKey k, float v) { p.set_float(k.name, v); }
inline void set(PrefsStore& p, StringKey k, std::string_view v) { p.set_string(k.name, v); }

inline bool has(const PrefsStore& p, IntKey k) { return p.has_key(k.name); }
inline bool has(const PrefsStore& p, FloatKey k) { return p.has_key(k.name); }
inline bool has(const PrefsStore& p, StringKey k) { return p.has_key(k.name); }
inline bool has(const PrefsStore& p, FlagKey k) { return p.has_key(k.name); }

inline void set_flag(PrefsStore& p, FlagKey k) { p.set_int(k.name, 1); }

inline void clear(PrefsStore& p, IntKey k) { p.delete_key(k.name); }
inline void clear(PrefsStore& p, FloatKey k) { p.delete_key(k.name); }
inline void clear(PrefsStore& p, StringKey k) { p.delete_key(k.name); }
inline void clear(PrefsStore& p, FlagKey k) { p.delete_key(k.name); }
inline void clear(PrefsStore& p, DeletedKey k) { p.delete_key(k.name); }

// ---- settings and progress --------------------------------------------------------------

// Interface language code; the empty string (absent key) means Russian.
inline constexpr StringKey kLanguage{"Language"};
// The first-run language window has been closed once.
inline constexpr FlagKey kChooseLanguage{"ChooseLanguage"};
// The window opens this long after the menu starts while the flag is absent.
inline constexpr float kChooseLanguageDelay_s = 1.0f;

// Networking region code; empty means "eu". Read once when the lobby is created.
inline constexpr StringKey kRegion{"REGION"};

// Nickname, also the networking nickname. When absent one is generated as this prefix
// followed by four random digits, and stored.
inline constexpr StringKey kUsername{"username"};
inline constexpr std::string_view kGeneratedNicknamePrefix = "Player ";
inline constexpr int kGeneratedNicknameDigits = 4;

// Graphics quality level: 0 low, 1 medium, 2 high.
inline constexpr IntKey kQualityS{"QualityS", 0};
// 1 all shadows on, 0 shadows off.
inline constexpr IntKey kSettingShadow{"SettingShadow", 0};
// Look sensitivity (maximum speed of both look axes). No game-wide default: each reader
// keeps its own value while the key is absent, so read it only after has().
inline constexpr FloatKey kSens{"Sens"};
// Music and overall levels, passed to the mixer parameters "music" and "volume". While
// absent the mixer gets the store's 0 and the slider shows kVolumeSliderDefault.
inline constexpr FloatKey kMVolume{"MVolume", 0.0f};
inline constexpr FloatKey kVolumee{"Volumee", 0.0f};
inline constexpr float kVolumeSliderDefault = 1.0f;
// Post-effects on.
inline constexpr FlagKey kEnbOn{"EnbOn"};

// Coin balance.
inline constexpr IntKey kCoinsFinal{"coinsFinal", 0};
// Chosen skin, 0 to 4.
inline constexpr IntKey kChosenSkin1{"chosenSkin1", 0};
// Owned-skin flags in the shop's boolean-array text format; absent means only skin 0 owned.
inline constexpr StringKey kStockArray1{"StockArray1"};
// Selected character; absent means the carousel's start index is written.
inline constexpr IntKey kCurrentCharacter{"CurrentCharacter"};

// Car colour: at most one of these flags exists; none means green.
inline constexpr FlagKey kSetColorRed{"SetColorRed"};
inline constexpr FlagKey kSetColorBlack{"SetColorBlack"};
inline constexpr FlagKey kSetColorGreen{"SetColorGreen"};
inline constexpr FlagKey kSetColorAqua{"SetColorAqua"};
inline constexpr FlagKey kSetColorOrange{"SetColorOrange"};
inline constexpr FlagKey kSetColorPurple{"SetColorPurple"};
inline constexpr FlagKey kSetColorYellow{"SetColorYellow"};
inline constexpr std::array<FlagKey, 7> kCarColourFlags = {
    kSetColorRed, kSetColorBlack, kSetColorGreen, kSetColorAqua, kSetColorOrange, kSetColorPurple, kSetColorYellow,
};
inline constexpr FlagKey kDefaultCarColour = kSetColorGreen;

// Chooses one car colour: every colour flag is deleted before the chosen one is set, so
// two can never exist together.
inline void choose_car_colour(PrefsStore& p, FlagKey colour) {
  for (FlagKey k : kCarColourFlags) clear(p, k);
  set_flag(p, colour);
}

// ---- match blackboard (this client only; never carried into the next match) ----------

// 1: a revival of the local avatar is granted and not yet carried out.
inline constexpr IntKey kVozrd{"vozrd"};
// 1: a chance zone has already granted its revival in this match.
inline constexpr IntKey kDIEE{"DIEE"};
// Where the local avatar died.
inline constexpr FloatKey kPosX{"PosX"};
inline constexpr FloatKey kPosY{"PosY"};
inline constexpr FloatKey kPosZ{"PosZ"};
// 1 while the local player holds the camera device / the flashlight.
inline constexpr IntKey kPickUpCamera{"PickUpCamera"};
inline constexpr IntKey kPickUpLight{"PickUpLight"};

// ---- written or deleted, never read -------------------------------------------------------

inline constexpr FlagKey kPickUp1{"PickUp1"};  // GunManager
inline constexpr FlagKey kPickUp3{"PickUp3"};  // gunmanager1
inline constexpr FlagKey kPickUp2{"PickUp2"};  // gunmanager2
inline constexpr FlagKey kPLAYER1{"PLAYER1"};
inline constexpr FlagKey kPLAYER2{"PLAYER2"};
inline constexpr FlagKey kPLAYER3{"PLAYER3"};
inline constexpr FlagKey kCame1{"came1"};
inline constexpr DeletedKey kDiePlayer1{"DiePlayer1"};
inline constexpr DeletedKey kDiePlayer2{"DiePlayer2"};
inline constexpr DeletedKey kDiePlayer3{"DiePlayer3"};
inline constexpr FlagKey kExitSplashScreen{"ExitSplashScreen"};

// ---- language and region rules ------------------------------------------------------------

inline constexpr std::string_view kDefaultLanguage = "Ru";
// In the order readers compare them.
inline constexpr std::array<std::string_view, 4> kLanguageCodes = {"Ru", "Eng", "Por", "Ukr"};

inline constexpr std::string_view kDefaultRegion = "eu";
inline constexpr std::array<std::string_view, 4> kRegionCodes = {"eu", "ru", "us", "asia"};

// The stored language with empty read as "Ru". An unknown code comes back unchanged:
// readers that match none of the codes leave their text as it was.
inline std::string effective_language(const PrefsStore& p) {
  std::string code = get(p, kLanguage);
  return code.empty() ? std::string(kDefaultLanguage) : code;
}

// Index into kLanguageCodes of a language code (empty counts as "Ru"), or nothing for a
// code that is none of the four.
inline std::optional<int> language_index(std::string_view code) {
  if (code.empty()) return 0;
  for (std::size_t i = 0; i < kLanguageCodes.size(); ++i)
    if (code == kLanguageCodes[i]) return static_cast<int>(i);
  return std::nullopt;
}

// The same for the stored language.
inline std::optional<int> language_index(const PrefsStore& p) { return language_index(get(p, kLanguage)); }

// The stored region with empty read as "eu". An unknown code comes back unchanged; the
// lobby decides what to do with it.
inline std::string effective_region(const PrefsStore& p) {
  std::string code = get(p, kRegion);
  return code.empty() ? std::string(kDefaultRegion) : code;
}

inline bool is_known_region(std::string_view code) {
  for (std::string_view r : kRegionCodes)
    if (code == r) return true;
  return false;
}

}  // namespace hw::game::keys
