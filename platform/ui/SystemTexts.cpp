#include "platform/ui/SystemTexts.h"

#include <utility>

#include "platform/foundation/Locale.h"

namespace ui {

namespace {

// English, French: the wording the system itself uses in each language.
constexpr std::pair<std::string_view, std::string_view> kTexts[] = {
    {"Back", "Retour"},
    {"OK", "OK"},
    {"Done", "OK"},
    {"Cancel", "Annuler"},
    {"Close", "Fermer"},
    {"Add", "Ajouter"},
    {"Edit", "Modifier"},
    {"Save", "Enregistrer"},
    {"Share", "Partager"},
    {"Send", "Envoyer"},
    {"Search", "Rechercher"},
    {"To:", "À :"},
    {"Subject:", "Objet :"},
    {"Submit", "Envoyer"},
    {"Reset", "Réinitialiser"},
    {"Allow", "Autoriser"},
    {"Don't Allow", "Refuser"},
    {"Allow \"%@\" to send notifications?", "Autoriser « %@ » à vous envoyer des notifications ?"},
    {"Notifications can show alerts, play sounds and put a badge on the app's icon.",
     "Les notifications peuvent afficher des alertes, émettre des sons et placer une pastille sur l'icône de l'app."},
    {"Enjoying %@? Rate it in the store.", "Vous aimez %@ ? Notez-la dans la boutique."},
    {"No app opens %@", "Aucune app n'ouvre %@"},
    // What stands for a view still loading: a spinner, a list's placeholder rows.
    {"(loading...)", "(chargement...)"},
    {"loading...", "chargement..."},
    {"(loading…)", "(chargement…)"},
    {"(loading %@…)", "(chargement de %@…)"},
    {"rows", "lignes"},
    {"The page could not be opened: %@", "Impossible d'ouvrir la page : %@"},
    // A web page's load failures, one sentence for each code of the URL loading domain.
    {"The request timed out.", "La requête a expiré."},
    {"Could not connect to the server.", "Impossible de se connecter au serveur."},
    {"The network connection was lost.", "La connexion réseau a été perdue."},
    {"The URL is not valid.", "L'URL n'est pas valide."},
    {"The URL is not supported.", "L'URL n'est pas prise en charge."},
    {"Too many redirects.", "Trop de redirections."},
    {"The file cannot be read.", "Le fichier ne peut pas être lu."},
    {"The file does not exist.", "Le fichier n'existe pas."},
    {"A secure connection is required.", "Une connexion sécurisée est requise."},
    {"A secure connection could not be made.", "Impossible d'établir une connexion sécurisée."},
    {"An unknown error occurred.", "Une erreur inconnue s'est produite."},
};

// The system speaks the first of the person's languages it has texts in, as the app picks its tables.
bool inFrench() {
    for (const auto& tag : foundation::Locale::preferredLanguages()) {
        const auto code = std::string_view(tag).substr(0, tag.find_first_of("-_"));
        if (code == "fr") return true;
        if (code == "en") return false;
    }
    return false;
}

}  // namespace

std::string systemTextOr(std::string_view sentence, std::string_view english) {
    if (inFrench()) {
        for (const auto& [en, fr] : kTexts) {
            if (en == sentence) return std::string(fr);
        }
    }
    return std::string(english);
}

std::string systemText(std::string_view english) { return systemTextOr(english, english); }

std::string systemText(std::string_view english, std::string_view argument) {
    std::string text = systemText(english);
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace ui
