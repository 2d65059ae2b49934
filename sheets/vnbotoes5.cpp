/*
 * Builds this sheet's button sets, colour theme by colour theme, from fixed lists of button names.
 * Routines names seven builder members, and formcreate runs the same seven in the same order, with
 * a progress Step before each one and Close after the last. Each builder passes a Theme and a name
 * list to PairBlock or DirectBlock. The Theme carries the colour and its folder set, narrowed by
 * the In constants below where a block differs from its theme's usual folders.
 */
#include "sheets/vnbotoes5.h"

#include <array>
#include <string>
#include <string_view>

#include "sheets/StemRuns.h"

namespace varnel {

namespace {

// The lens buttons: binoculars, spyglass, microscope.
constexpr auto kMicro =
    std::to_array<std::string_view>({"microbinoculo", "microluneta", "micromicroscopio"});

// The cash-register utilities. utilimpresssorafiscal is spelled with three s, and nfce has no
// util prefix.
constexpr auto kUtilCaixa = std::to_array<std::string_view>({"paf64",
                                                             "utilimpresssorafiscal",
                                                             "utilcaixaretirada",
                                                             "utileditarmovimento",
                                                             "utilnotafiscalpaulista",
                                                             "utilsintegra60",
                                                             "utilcargadados",
                                                             "utileditarcaixa",
                                                             "utilfechamentooperadora",
                                                             "utilfechamentosupervisor",
                                                             "utilfitadetalhe",
                                                             "utilestornarvenda",
                                                             "utilcartaobanese",
                                                             "utilcpf",
                                                             "utilcalcular",
                                                             "utilexcluirvenda",
                                                             "utilreimprimirvenda",
                                                             "utilfuncoesimpressorafiscal",
                                                             "utilrelmovimento",
                                                             "utilftp",
                                                             "utilcaixaentrada",
                                                             "utilnfe",
                                                             "nfce",
                                                             "utiltefadm"});

// The system utilities, then the text-message tools.
constexpr auto kUtilitario = std::to_array<std::string_view>(
    {"config", "rede", "direito", "arquivar", "ativar", "log", "cargaservidor", "ftp", "backup",
     "restaura", "usuario", "comandosql", "importartxt", "sincronizar", "capturarempresa", "sysmsg",
     "torpedo", "tarefasms", "ativarsms"});

// The module's three buttons.
constexpr auto kQuasor = std::to_array<std::string_view>({"qsmala", "qsperfil", "qsatividade"});

// The electronic-invoice screen.
constexpr auto kNfe = std::to_array<std::string_view>(
    {"nfegerar", "nfeconsulta", "nfestatus", "nfevalidarxml", "nfeinutilizar", "nfegerarprevia",
     "nfegerarxml", "nfeimportarxml", "nfeenviarcontingencia", "nfecancelar", "nfeenviaremail",
     "nfecomplementar", "nfecomplementargerar", "nfecarcorrecao", "validarerro"});

// The purchase-XML screen.
constexpr auto kXmlCompra =
    std::to_array<std::string_view>({"xmlcplocalizador", "xmlcpmanifesto", "xmlcponline"});

// The e-mail screen.
constexpr auto kEmail = std::to_array<std::string_view>({"emailenviar", "emaillista"});

// The folder sets of this sheet's blocks that differ from the themes' usual lists.
constexpr Theme kAzulCaixa = kAzul.In({"frentedecaixa", "clean"});  // no erp
constexpr Theme kAzulUtilitario = kAzul.In({"frentedecaixa", "clean", "erp"});
// Holds the same three folders as kAzulUtilitario, but with erp listed first; criarquasor is its
// only user.
constexpr Theme kAzulQuasor = kAzul.In({"erp", "frentedecaixa", "clean"});
constexpr Theme kAzulFiscal = kAzul.In({"frentedecaixa", "erp"});  // no clean
// Used by the cash-register, invoice, purchase-XML and e-mail blocks; criarmicrobotao uses
// kRoxoOtica instead, and criarutilitario uses plain kRoxo.
constexpr Theme kRoxoBeautyFirst = kRoxo.In({"beauty", "otica"});
constexpr Theme kRoxoOtica = kRoxo.In({"otica"});          // no beauty
constexpr Theme kBegePadaria = kBege.In({"padaria"});      // no gourmet
constexpr Theme kCinzaProducao = kCinza.In({"producao"});  // no lexor

}  // namespace

// Starts null, and nothing in this file assigns it.
TtBotoes5* tBotoes5 = nullptr;

// Each entry pairs a routine's listed name with its member. Every name spells its member exactly,
// including the capital E of criarEmail, and the entries follow formcreate's run order.
std::vector<TSheet::Routine> TtBotoes5::Routines() const {
  return {
      R("criarmicrobotao", &TtBotoes5::criarmicrobotao),
      R("criarutilcaixa", &TtBotoes5::criarutilcaixa),
      R("criarutilitario", &TtBotoes5::criarutilitario),
      R("criarquasor", &TtBotoes5::criarquasor),
      R("criarnfe", &TtBotoes5::criarnfe),
      R("criarxmlcompra", &TtBotoes5::criarxmlcompra),
      R("criarEmail", &TtBotoes5::criarEmail),
  };
}

// The run of the sheet: 8 progress steps.
void TtBotoes5::formcreate() {
  // Two pump-and-step rounds come before any building, so two of the eight steps pass before
  // criarmicrobotao starts.
  Pump();
  Step();
  Pump();
  Step();
  // Each builder runs only after its Step, so the progress count moves before that builder's work,
  // not after it.
  Run(&TtBotoes5::criarmicrobotao);
  Step();
  Run(&TtBotoes5::criarutilcaixa);
  Step();
  Run(&TtBotoes5::criarutilitario);
  Step();
  Run(&TtBotoes5::criarquasor);
  Step();
  Run(&TtBotoes5::criarnfe);
  Step();
  Run(&TtBotoes5::criarxmlcompra);
  Step();
  Run(&TtBotoes5::criarEmail);
  // Close follows the e-mail builder directly, with no Step after it.
  Close();
}

// Nine folders only: none for dental, sindicato, producao, lexor or tarnix.
void TtBotoes5::criarmicrobotao() {
  // Bege is narrowed to padaria here, while criarutilcaixa, criarnfe and the others pass the full
  // kBege.
  DirectBlock(kBegePadaria, kMicro);
  DirectBlock(kAmarelo, kMicro);
  DirectBlock(kLaranja, kMicro);
  DirectBlock(kMusgo, kMicro);
  // The first four blocks go through DirectBlock and these last three through PairBlock, each with
  // the same three lens names.
  PairBlock(kAzulCaixa, kMicro);
  PairBlock(kAqua, kMicro);
  PairBlock(kRoxoOtica, kMicro);
}

// The cash-register block shared by every colour except yellow. The list is split around utilnfe
// and nfce: the first slice, the two single exports, then the slice from utiltefadm.
void TtBotoes5::UtilCaixaBlock(const Theme& theme) {
  // The colour becomes a std::string once, so that both export names can be built with +. For a
  // colour field of Laranja, the exports are UtilNotaFiscalLaranja and UtilNfceLaranja.
  const std::string colour(theme.colour);
  PairBlock(theme, Through(kUtilCaixa, "paf64", "utilcaixaentrada"));
  PairExport("UtilNotaFiscal" + colour, "utilnfe", theme.folders);
  PairExport("UtilNfce" + colour, "nfce", theme.folders);
  PairBlock(theme, From(kUtilCaixa, "utiltefadm"));
}

// No erp and no lexor.
void TtBotoes5::criarutilcaixa() {
  // The yellow block leaves out nfce (the sheet holds UtilNfceAmarelo all the same).
  PairBlock(kAmarelo, Through(kUtilCaixa, "paf64", "utilcaixaentrada"));
  PairExport("UtilNotaFiscalAmarelo", "utilnfe", kAmarelo.folders);
  PairBlock(kAmarelo, From(kUtilCaixa, "utiltefadm"));
  // Blue uses its cash-register folders, so it has no erp folder. Bege here is the full theme,
  // unlike its padaria-only set in criarmicrobotao.
  UtilCaixaBlock(kAzulCaixa);
  UtilCaixaBlock(kAqua);
  UtilCaixaBlock(kLaranja);
  UtilCaixaBlock(kBege);
  UtilCaixaBlock(kRoxoBeautyFirst);
  UtilCaixaBlock(kMusgo);
  UtilCaixaBlock(kVermelho);
  UtilCaixaBlock(kCinzaProducao);
  UtilCaixaBlock(kOuro);
}

// Every colour's full folder set.
void TtBotoes5::criarutilitario() {
  // Only blue is narrowed; every other colour passes its theme unchanged.
  PairBlock(kAzulUtilitario, kUtilitario);
  PairBlock(kAqua, kUtilitario);
  PairBlock(kRoxo, kUtilitario);
  PairBlock(kCinza, kUtilitario);
  PairBlock(kBege, kUtilitario);
  PairBlock(kOuro, kUtilitario);
  PairBlock(kMusgo, kUtilitario);
  PairBlock(kVermelho, kUtilitario);
  PairBlock(kLaranja, kUtilitario);
  PairBlock(kAmarelo, kUtilitario);
}

// Blue only, erp first.
void TtBotoes5::criarquasor() {
  PairBlock(kAzulQuasor, kQuasor);
}

// No clean.
void TtBotoes5::criarnfe() {
  // Blue's fiscal set drops clean; the other nine colours pass their usual folders, with roxo
  // ordered beauty first.
  PairBlock(kAzulFiscal, kNfe);
  PairBlock(kAqua, kNfe);
  PairBlock(kCinza, kNfe);
  PairBlock(kAmarelo, kNfe);
  PairBlock(kVermelho, kNfe);
  PairBlock(kRoxoBeautyFirst, kNfe);
  PairBlock(kLaranja, kNfe);
  PairBlock(kMusgo, kNfe);
  PairBlock(kOuro, kNfe);
  PairBlock(kBege, kNfe);
}

// No clean.
void TtBotoes5::criarxmlcompra() {
  PairBlock(kAzulFiscal, kXmlCompra);
  PairBlock(kAqua, kXmlCompra);
  PairBlock(kCinza, kXmlCompra);
  PairBlock(kAmarelo, kXmlCompra);
  PairBlock(kVermelho, kXmlCompra);
  PairBlock(kRoxoBeautyFirst, kXmlCompra);
  PairBlock(kLaranja, kXmlCompra);
  // Ouro, Bege and Musgo come last here, in a different order from criarnfe's Musgo, Ouro, Bege.
  PairBlock(kOuro, kXmlCompra);
  PairBlock(kBege, kXmlCompra);
  PairBlock(kMusgo, kXmlCompra);
}

// No clean.
void TtBotoes5::criarEmail() {
  // The same colours and order as criarxmlcompra, with the two e-mail names.
  PairBlock(kAzulFiscal, kEmail);
  PairBlock(kAqua, kEmail);
  PairBlock(kCinza, kEmail);
  PairBlock(kAmarelo, kEmail);
  PairBlock(kVermelho, kEmail);
  PairBlock(kRoxoBeautyFirst, kEmail);
  PairBlock(kLaranja, kEmail);
  PairBlock(kOuro, kEmail);
  PairBlock(kBege, kEmail);
  PairBlock(kMusgo, kEmail);
}

}  // namespace varnel
