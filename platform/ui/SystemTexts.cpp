/*
 * Supplies the wording of the system's own controls, prompts, loading lines and load failures from
 * one table built at compile time, a row for each sentence and a column for each language. The
 * English cell doubles as the lookup key. A request reads the preferred languages afresh, turns
 * them into a column, finds the row by its English text and copies the cell out, or falls back to
 * English where no row matches. Marks such as "%@" are filled in after that lookup. Compile-time
 * checks guard the table, and the locale for numbers is derived from the same choice of language.
 */
#include "platform/ui/SystemTexts.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/foundation/Locale.h"

namespace ui {

namespace {

// The languages the system speaks, one column each in the table below: the eleven the app ships
// its texts in, so that the system and the app always speak the same one.
constexpr std::array<std::string_view, 11> kLanguages{"en", "fr", "de", "it", "ca", "es", "pt", "nl", "pl", "fi", "sv"};
using Row = std::array<std::string_view, kLanguages.size()>;

// One sentence a row, in the wording the system itself uses in each language and, as it does,
// formal where the platform is ("vous", "Sie"). Portuguese is the European one, as the app's texts.
// en | fr | de | it | ca | es | pt | nl | pl | fi | sv
constexpr Row kTexts[] = {
    {"Back", "Retour", "Zurück", "Indietro", "Enrere", "Atrás", "Voltar", "Terug", "Wróć", "Takaisin", "Tillbaka"},
    {"OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK"},
    {"Done", "OK", "Fertig", "Fine", "Fet", "OK", "OK", "Gereed", "Gotowe", "Valmis", "Klar"},
    {"Cancel", "Annuler", "Abbrechen", "Annulla", "Cancel·la", "Cancelar", "Cancelar", "Annuleer", "Anuluj", "Kumoa",
     "Avbryt"},
    {"Close", "Fermer", "Schließen", "Chiudi", "Tanca", "Cerrar", "Fechar", "Sluit", "Zamknij", "Sulje", "Stäng"},
    {"Add", "Ajouter", "Hinzufügen", "Aggiungi", "Afegeix", "Añadir", "Adicionar", "Voeg toe", "Dodaj", "Lisää",
     "Lägg till"},
    {"Edit", "Modifier", "Bearbeiten", "Modifica", "Edita", "Editar", "Editar", "Wijzig", "Edytuj", "Muokkaa",
     "Redigera"},
    {"Save", "Enregistrer", "Sichern", "Salva", "Desa", "Guardar", "Guardar", "Bewaar", "Zachowaj", "Tallenna", "Spara"},
    {"Share", "Partager", "Teilen", "Condividi", "Comparteix", "Compartir", "Partilhar", "Deel", "Udostępnij", "Jaa",
     "Dela"},
    {"Send", "Envoyer", "Senden", "Invia", "Envia", "Enviar", "Enviar", "Verstuur", "Wyślij", "Lähetä", "Skicka"},
    {"Search", "Rechercher", "Suchen", "Cerca", "Cerca", "Buscar", "Pesquisar", "Zoek", "Szukaj", "Etsi", "Sök"},
    // The mail composer's labels.
    {"To:", "À :", "An:", "A:", "Per a:", "Para:", "Para:", "Aan:", "Do:", "Vastaanottaja:", "Till:"},
    {"Subject:", "Objet :", "Betreff:", "Oggetto:", "Assumpte:", "Asunto:", "Assunto:", "Onderwerp:", "Temat:",
     "Aihe:", "Ämne:"},
    // A web form's buttons that name nothing themselves.
    {"Submit", "Envoyer", "Senden", "Invia", "Envia", "Enviar", "Enviar", "Verstuur", "Wyślij", "Lähetä", "Skicka"},
    {"Reset", "Réinitialiser", "Zurücksetzen", "Ripristina", "Restableix", "Restablecer", "Repor", "Herstel",
     "Resetuj", "Palauta", "Återställ"},
    // The notification permission prompt.
    {"Allow", "Autoriser", "Erlauben", "Consenti", "Permet", "Permitir", "Permitir", "Sta toe", "Pozwól", "Salli",
     "Tillåt"},
    {"Don't Allow", "Refuser", "Nicht erlauben", "Non consentire", "No permetis", "No permitir", "Não permitir",
     "Sta niet toe", "Nie pozwalaj", "Älä salli", "Tillåt inte"},
    {"Allow \"%@\" to send notifications?",
     "Autoriser « %@ » à vous envoyer des notifications ?",
     "„%@“ erlauben, Ihnen Mitteilungen zu senden?",
     "Consentire a “%@” di inviarti notifiche?",
     "Vols permetre que «%@» t'enviï notificacions?",
     "¿Permitir que “%@” te envíe notificaciones?",
     "Permitir que “%@” lhe envie notificações?",
     "Toestaan dat ‘%@’ je meldingen stuurt?",
     "Pozwolić aplikacji „%@” wysyłać Ci powiadomienia?",
     "Sallitaanko, että ”%@” lähettää sinulle ilmoituksia?",
     "Tillåta att ”%@” skickar notiser till dig?"},
    {"Notifications can show alerts, play sounds and put a badge on the app's icon.",
     "Les notifications peuvent afficher des alertes, émettre des sons et placer une pastille sur l'icône de l'app.",
     "Mitteilungen können Hinweise anzeigen, Töne abspielen und ein Kennzeichen auf dem Symbol der App anzeigen.",
     "Le notifiche possono mostrare avvisi, riprodurre suoni e aggiungere un badge all'icona dell'app.",
     "Les notificacions poden mostrar alertes, reproduir sons i posar una insígnia a la icona de l'app.",
     "Las notificaciones pueden mostrar alertas, reproducir sonidos y añadir un globo al icono de la app.",
     "As notificações podem mostrar alertas, reproduzir sons e colocar um emblema no ícone da app.",
     "Meldingen kunnen berichten tonen, geluiden afspelen en een badge op het appsymbool zetten.",
     "Powiadomienia mogą wyświetlać alerty, odtwarzać dźwięki i umieszczać plakietkę na ikonie aplikacji.",
     "Ilmoitukset voivat näyttää hälytyksiä, toistaa ääniä ja lisätä merkin apin symboliin.",
     "Notiser kan visa meddelanden, spela upp ljud och visa en bricka på appsymbolen."},
    // The store review notice.
    {"Enjoying %@? Rate it in the store.",
     "Vous aimez %@ ? Notez-la dans la boutique.",
     "Gefällt Ihnen %@? Bewerten Sie die App im Store.",
     "Ti piace %@? Valutala nello store.",
     "T'agrada %@? Valora-la a la botiga.",
     "¿Te gusta %@? Valórala en la tienda.",
     "Gosta de %@? Avalie a app na loja.",
     "Vind je %@ leuk? Beoordeel de app in de winkel.",
     "Podoba Ci się %@? Oceń aplikację w sklepie.",
     "Pidätkö apista %@? Arvioi se kaupassa.",
     "Gillar du %@? Betygsätt appen i butiken."},
    {"No app opens %@", "Aucune app n'ouvre %@", "Keine App kann %@ öffnen", "Nessuna app può aprire %@",
     "Cap app no pot obrir %@", "Ninguna app puede abrir %@", "Nenhuma app consegue abrir %@", "Geen app kan %@ openen",
     "Żadna aplikacja nie może otworzyć %@", "Mikään app ei voi avata kohdetta %@", "Ingen app kan öppna %@"},
    // A pager's dots read out, and the name of a document whose address names no file.
    {"page %1 of %2", "page %1 sur %2", "Seite %1 von %2", "pagina %1 di %2", "pàgina %1 de %2", "página %1 de %2",
     "página %1 de %2", "pagina %1 van %2", "strona %1 z %2", "sivu %1/%2", "sida %1 av %2"},
    {"no pages", "aucune page", "keine Seiten", "nessuna pagina", "cap pàgina", "ninguna página", "nenhuma página",
     "geen pagina's", "brak stron", "ei sivuja", "inga sidor"},
    {"Document", "Document", "Dokument", "Documento", "Document", "Documento", "Documento", "Document", "Dokument",
     "Asiakirja", "Dokument"},
    // What stands for a view still loading: a spinner, a list's placeholder rows.
    {"(loading...)", "(chargement...)", "(wird geladen...)", "(caricamento...)", "(s'està carregant...)",
     "(cargando...)", "(a carregar...)", "(laden...)", "(wczytywanie...)", "(ladataan...)", "(läser in...)"},
    {"loading...", "chargement...", "wird geladen...", "caricamento...", "s'està carregant...", "cargando...",
     "a carregar...", "laden...", "wczytywanie...", "ladataan...", "läser in..."},
    {"(loading…)", "(chargement…)", "(wird geladen…)", "(caricamento…)", "(s'està carregant…)", "(cargando…)",
     "(a carregar…)", "(laden…)", "(wczytywanie…)", "(ladataan…)", "(läser in…)"},
    {"(loading %@…)", "(chargement de %@…)", "(wird geladen: %@…)", "(caricamento di %@…)",
     "(s'està carregant: %@…)", "(cargando %@…)", "(a carregar %@…)", "(laden: %@…)", "(wczytywanie: %@…)",
     "(ladataan: %@…)", "(läser in %@…)"},
    // The count of rows stands where each language counts without a plural form of its own.
    {"(loading %@ rows…)", "(chargement de %@ lignes…)", "(wird geladen: %@ Zeilen…)", "(caricamento di %@ righe…)",
     "(s'està carregant: %@ files…)", "(cargando %@ filas…)", "(a carregar %@ linhas…)", "(laden: %@ rijen…)",
     "(wczytywanie wierszy: %@…)", "(ladataan rivejä: %@…)", "(läser in %@ rader…)"},
    // A bar that shows how far something has come, in percent as each language writes it.
    {"(progress %@%)", "(progression : %@ %)", "(Fortschritt: %@ %)", "(avanzamento: %@%)", "(progrés: %@ %)",
     "(progreso: %@ %)", "(progresso: %@%)", "(voortgang: %@%)", "(postęp: %@%)", "(edistyminen: %@ %)",
     "(förlopp: %@ %)"},
    // The kinds of document a picker takes, as the system names them to a person.
    {"PDF document", "document PDF", "PDF-Dokument", "documento PDF", "document PDF", "documento PDF", "documento PDF",
     "PDF-document", "dokument PDF", "PDF-dokumentti", "PDF-dokument"},
    {"plain text", "texte brut", "reiner Text", "testo semplice", "text sense format", "texto sin formato",
     "texto simples", "platte tekst", "zwykły tekst", "pelkkä teksti", "oformaterad text"},
    {"image", "image", "Bild", "immagine", "imatge", "imagen", "imagem", "afbeelding", "obraz", "kuva", "bild"},
    // A web page's load failures, one sentence for each code of the URL loading domain.
    {"The page could not be opened: %@", "Impossible d'ouvrir la page : %@", "Die Seite konnte nicht geöffnet werden: %@",
     "Impossibile aprire la pagina: %@", "No s'ha pogut obrir la pàgina: %@", "No se ha podido abrir la página: %@",
     "Não foi possível abrir a página: %@", "De pagina kan niet worden geopend: %@", "Nie można otworzyć strony: %@",
     "Sivua ei voitu avata: %@", "Det gick inte att öppna sidan: %@"},
    {"The request timed out.", "La requête a expiré.", "Zeitüberschreitung bei der Anforderung.",
     "Richiesta scaduta.", "S'ha esgotat el temps d'espera de la sol·licitud.", "Se ha agotado el tiempo de espera.",
     "O pedido expirou.", "Er is een time-out opgetreden voor het verzoek.", "Upłynął limit czasu żądania.",
     "Pyyntö aikakatkaistiin.", "Begäran nådde tidsgränsen."},
    {"Could not connect to the server.", "Impossible de se connecter au serveur.",
     "Es konnte keine Verbindung zum Server hergestellt werden.", "Impossibile connettersi al server.",
     "No s'ha pogut connectar amb el servidor.", "No se ha podido conectar con el servidor.",
     "Não foi possível ligar ao servidor.", "Kan geen verbinding maken met de server.",
     "Nie można połączyć się z serwerem.", "Palvelimeen ei saatu yhteyttä.", "Det gick inte att ansluta till servern."},
    {"The network connection was lost.", "La connexion réseau a été perdue.",
     "Die Netzwerkverbindung wurde unterbrochen.", "La connessione di rete è stata persa.",
     "S'ha perdut la connexió de xarxa.", "Se ha perdido la conexión de red.", "Perdeu-se a ligação de rede.",
     "De netwerkverbinding is verbroken.", "Utracono połączenie sieciowe.", "Verkkoyhteys katkesi.",
     "Nätverksanslutningen bröts."},
    {"The URL is not valid.", "L'URL n'est pas valide.", "Die URL ist ungültig.", "L'URL non è valido.",
     "L'URL no és vàlid.", "La URL no es válida.", "O URL não é válido.", "De URL is ongeldig.",
     "Adres URL jest nieprawidłowy.", "URL-osoite ei kelpaa.", "URL:en är ogiltig."},
    {"The URL is not supported.", "L'URL n'est pas prise en charge.", "Die URL wird nicht unterstützt.",
     "L'URL non è supportato.", "L'URL no és compatible.", "La URL no es compatible.", "O URL não é suportado.",
     "De URL wordt niet ondersteund.", "Adres URL nie jest obsługiwany.", "URL-osoitetta ei tueta.",
     "URL:en stöds inte."},
    {"Too many redirects.", "Trop de redirections.", "Zu viele Umleitungen.", "Troppi reindirizzamenti.",
     "Massa redireccions.", "Demasiadas redirecciones.", "Demasiados redirecionamentos.", "Te veel omleidingen.",
     "Zbyt wiele przekierowań.", "Liian monta uudelleenohjausta.", "För många omdirigeringar."},
    {"The file cannot be read.", "Le fichier ne peut pas être lu.", "Die Datei kann nicht gelesen werden.",
     "Impossibile leggere il file.", "No es pot llegir el fitxer.", "No se puede leer el archivo.",
     "Não é possível ler o ficheiro.", "Het bestand kan niet worden gelezen.", "Nie można odczytać pliku.",
     "Tiedostoa ei voi lukea.", "Filen kan inte läsas."},
    {"The file does not exist.", "Le fichier n'existe pas.", "Die Datei existiert nicht.", "Il file non esiste.",
     "El fitxer no existeix.", "El archivo no existe.", "O ficheiro não existe.", "Het bestand bestaat niet.",
     "Plik nie istnieje.", "Tiedostoa ei ole olemassa.", "Filen finns inte."},
    {"A secure connection is required.", "Une connexion sécurisée est requise.",
     "Eine sichere Verbindung ist erforderlich.", "È necessaria una connessione sicura.", "Cal una connexió segura.",
     "Se requiere una conexión segura.", "É necessária uma ligação segura.", "Een beveiligde verbinding is vereist.",
     "Wymagane jest bezpieczne połączenie.", "Suojattu yhteys vaaditaan.", "En säker anslutning krävs."},
    {"A secure connection could not be made.", "Impossible d'établir une connexion sécurisée.",
     "Es konnte keine sichere Verbindung hergestellt werden.", "Impossibile stabilire una connessione sicura.",
     "No s'ha pogut establir una connexió segura.", "No se ha podido establecer una conexión segura.",
     "Não foi possível estabelecer uma ligação segura.", "Er kan geen beveiligde verbinding worden gemaakt.",
     "Nie można nawiązać bezpiecznego połączenia.", "Suojattua yhteyttä ei voitu muodostaa.",
     "Det gick inte att upprätta en säker anslutning."},
    {"An unknown error occurred.", "Une erreur inconnue s'est produite.", "Ein unbekannter Fehler ist aufgetreten.",
     "Si è verificato un errore sconosciuto.", "S'ha produït un error desconegut.",
     "Se ha producido un error desconocido.", "Ocorreu um erro desconhecido.", "Er is een onbekende fout opgetreden.",
     "Wystąpił nieznany błąd.", "Tapahtui tuntematon virhe.", "Ett okänt fel uppstod."},
};

// Looks a sentence up by its English cell, comparing byte for byte: "(loading...)" with three dots
// and "(loading…)" with the ellipsis character are different keys with rows of their own.
// Rewording an English cell therefore means rewording it at each caller too, or the lookup misses
// and the text stays English. It is constexpr so that the checks below can run it while compiling.
// The pointer it returns leads into the constant table, so it stays valid for the whole program.
constexpr const Row* rowOf(std::string_view english) {
    for (const auto& row : kTexts)
        if (row[0] == english) return &row;
    // Null is an ordinary outcome, for a text that has no row; systemTextOr answers it with the
    // English it was given.
    return nullptr;
}

// A row left short would read as nothing in the languages it lacks.
constexpr bool everySentenceInEveryLanguage() {
    // A row with fewer than eleven initializers still compiles: the cells left out become empty
    // views, which is what this looks for. A row with more than eleven is already refused by the
    // array type. Cells in the wrong order pass unnoticed, so a new row has to follow the column
    // order of kLanguages by hand.
    for (const auto& row : kTexts)
        for (const auto text : row)
            if (text.empty()) return false;
    return true;
}
// Evaluated by the compiler, so a short row stops the build instead of drawing a blank label at
// run time.
static_assert(everySentenceInEveryLanguage(), "a sentence lacks a language");

// A screen's reader tells a loading line by the words the bare one begins with (ScreenText).
constexpr bool loadingLinesShareTheirBeginning() {
    // The dereference has no null check because the function is only evaluated at compile time:
    // were the "(loading…)" row renamed or removed, rowOf would give null, and dereferencing that
    // in a constant expression fails the build.
    const Row& bare = *rowOf("(loading…)");
    for (std::size_t language = 0; language < kLanguages.size(); ++language) {
        // Cuts the closing "…)" off the bare line, counted in bytes (three for the ellipsis in
        // UTF-8, one for the bracket). French "(chargement…)" leaves "(chargement", which
        // "(chargement de %@…)" also begins with. The cut presumes that the bare line ends in "…)"
        // in each language.
        const auto words = bare[language].substr(0, bare[language].size() - std::string_view("…)").size());
        // Both longer forms are held to the same beginning, so a translation that puts the name or
        // the count before the verb is refused. The rows written with three dots are not compared
        // here.
        for (const auto* sentence : {"(loading %@…)", "(loading %@ rows…)"})
            if (!rowOf(sentence)->at(language).starts_with(words)) return false;
    }
    return true;
}
// Ties the three rows together: whoever rewords one of them in some language has to reword the
// other two alike, or the build stops.
static_assert(loadingLinesShareTheirBeginning(), "a loading line begins otherwise than the bare one");

// The column of the language the system speaks now; 0, English, when no preference is one of its.
std::size_t languageColumn() {
    // The preferences are read again at each call, so a change of language shows the next time a
    // text is asked for, while strings already handed out keep their old wording. The predicate
    // accepts only codes that have a column, which lets a preference the table lacks be passed
    // over for a later one.
    const auto code = foundation::firstPreferredLanguage(foundation::Locale::preferredLanguages(),
                                                         [](std::string_view candidate) {
                                                             return std::find(kLanguages.begin(), kLanguages.end(),
                                                                              candidate) != kLanguages.end();
                                                         });
    // Column 0 stands both for English chosen and for nothing matched; callers cannot tell the two
    // apart and treat them alike.
    if (!code) return 0;
    // The position in kLanguages is the column in each row: "de" gives 2 and "pl" gives 8. That is
    // why the order of kLanguages and the order of the cells may only change together.
    return static_cast<std::size_t>(std::find(kLanguages.begin(), kLanguages.end(), *code) - kLanguages.begin());
}

}  // namespace

// Goes through the column, not the raw preference, so the result is one of the eleven codes,
// without region or script, and "en" when nothing matched.
std::string systemLanguage() { return std::string(kLanguages[languageColumn()]); }

// `sentence` is the key into the table and `english` is what an English reader gets; they may
// differ. With the key "The request timed out." and an `english` that also names the host, a
// French speaker reads "La requête a expiré." and an English speaker reads the fuller text.
std::string systemTextOr(std::string_view sentence, std::string_view english) {
    const std::size_t column = languageColumn();
    // English returns before the table is consulted. Reading column 0 of the row instead would
    // give back the plain key and lose the details `english` carries.
    if (column == 0) return std::string(english);
    if (const Row* row = rowOf(sentence)) return std::string((*row)[column]);
    // No row for the sentence: the English text is shown in the other languages too, rather than
    // an empty string.
    return std::string(english);
}

// The text serves as key and as fallback, so one without a row comes back unchanged whatever the
// language.
std::string systemText(std::string_view english) { return systemTextOr(english, english); }

// Both numbers are written as given: `page` is expected to count from 1, since nothing is added to
// it, and it is not compared with `count`.
std::string pageOfPages(std::size_t page, std::size_t count) {
    // Zero pages has a sentence of its own, which keeps "page 1 of 0" from being read out.
    if (count == 0) return systemText("no pages");
    // The marks are numbered, unlike the single "%@" elsewhere, so that a translation may place
    // the two numbers in whichever order its grammar wants.
    std::string text = systemText("page %1 of %2");
    // Each mark is looked for by name and its two bytes replaced, so page 2 of 4 becomes "Seite 2
    // von 4" in German and "sivu 2/4" in Finnish. Filling "%1" first cannot disturb "%2", because
    // the inserted text is digits only.
    for (const auto& [mark, number] : {std::pair{"%1", page}, std::pair{"%2", count}})
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, 2, std::to_string(number));
    return text;
}

// Keeps the language fixed to the one the texts use and searches only for a region: first in the
// preference that chose the language, then in the current locale, and last a default. Numbers thus
// never follow a different language from the words around them.
foundation::Locale systemLocale() {
    const std::string language = systemLanguage();
    for (const auto& tag : foundation::Locale::preferredLanguages()) {
        // The preference that chose the language, read as the choice reads it ("fil-PH" chose "fi").
        if (std::string_view(tag).substr(0, 2) != language) continue;
        // Only the first matching preference is asked. "de-AT" gives de_AT, but a plain "de" ahead
        // of "de-AT" ends the loop, and the region is then sought in the current locale instead of
        // in the later entry.
        if (const auto region = foundation::Locale(tag).regionCode()) return foundation::Locale(language + "_" + *region);
        break;
    }
    // Reached when the matching preference names no region, or when no preference matched and the
    // language is English by default.
    const auto current = foundation::Locale::current();
    // The current locale lends its region only if it has the same language. Without this test,
    // Polish texts under an en_US environment would get the made-up pairing pl_US.
    if (current.languageCode() == language)
        if (const auto region = current.regionCode()) return foundation::Locale(language + "_" + *region);
    // Portuguese is the European one, as the system's own words are.
    return foundation::Locale(language == "pt" ? std::string("pt_PT") : language);
}

// Translates first and fills in afterwards, so callers pass the English with its "%@" still in
// place; a text already filled in would match no row. "(progress %@%)" with "40" gives "(progress
// 40%)" in English and "(progression : 40 %)" in French.
std::string systemText(std::string_view english, std::string_view argument) {
    std::string text = systemText(english);
    // Replaces the first "%@" only and does not scan the argument, so an app name that itself
    // contains "%@" stays as it is. A text without the mark comes back whole and the argument is
    // dropped.
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace ui
