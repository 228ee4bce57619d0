#pragma once
// The lobby's texts in the four interface languages, in the readers' order: Russian,
// English, Portuguese, Ukrainian.
#include <array>
#include <optional>
#include <string_view>

#include "game/core/pref_keys.hpp"

namespace hw::game::lobby_texts {

using Texts = std::array<std::string_view, 4>;

// Prefix of the player-count label ("Players: 3/4").
inline constexpr Texts kPlayersPrefix = {"Игроков: ", "Players: ", "Jogadoras: ", "Гравців: "};

// The two lines of the error panel after any failed join.
inline constexpr Texts kJoinFailed = {
    "Такого идентификатора комнаты не существует",
    "No such room ID exists",
    "Não existe esse ID de sala",
    "Такого ідентифікатора кімнати немає",
};
inline constexpr Texts kJoinFailedHint = {
    "Убедитесь, что в настройках игры установлен одинаковый регион",
    "Make sure the game settings are set to the same region",
    "Certifique-se de que as configurações do jogo estejam definidas para a mesma região.",
    "Переконайтеся, що в настройках гри вказано однаковий регіон.",
};

// The error panel's two lines when the servers' shared room list cannot be reached.
inline constexpr Texts kRoomListUnavailable = {
    "Список комнат сейчас недоступен",
    "The room list is unavailable right now",
    "A lista de salas está indisponível no momento",
    "Список кімнат зараз недоступний",
};
inline constexpr Texts kRoomListUnavailableHint = {
    "Начатые игры продолжаются; попробуйте чуть позже",
    "Games under way go on; try again in a moment",
    "Os jogos em andamento continuam; tente de novo em instantes",
    "Розпочаті ігри тривають; спробуйте трохи згодом",
};

// Not localised: the service's own message follows it.
inline constexpr std::string_view kRoomCreationFailed = "Room Creation Failed: ";

// Index of a language code read earlier ("" counts as "Ru"); nothing for an unknown code.
inline std::optional<int> language_slot(std::string_view code) {
  if (code.empty()) return 0;
  for (std::size_t i = 0; i < keys::kLanguageCodes.size(); ++i)
    if (code == keys::kLanguageCodes[i]) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace hw::game::lobby_texts
