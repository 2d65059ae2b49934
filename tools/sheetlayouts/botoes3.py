"""The sheet tbotoes3: control, preview, customer history, F3, payment and report-menu buttons."""

from common import (COLOURS, SMALL, SMALL_HOVER, Button, StackedSheet, camel, crc, spelled,
                    themed_name)
from stems import stems

# Names spelled otherwise than the sheet's case style for their colour.
NAMES = spelled(["vidaacessoazul", "VidaFaturaAqua", "PreviewXlsBege", "f3sigaouro",
                 "PagarAgrupar", "ReceberCalculo", "PerdidoFiltro"])

# The stem lists of the sheet's routines (sheets/vnbotoes3.cpp). A control group's row holds its
# direct-saved buttons, then its pair-exported ones; the lost-payments row also holds
# perdidofiltro, which no routine writes.
CONTROL = [
    stems("vnbotoes3.cpp", "kPagarDirect") + stems("vnbotoes3.cpp", "kPagarPair"),
    ["perdidofiltro"] + stems("vnbotoes3.cpp", "kPerdidoDirect")
    + stems("vnbotoes3.cpp", "kPerdidoPair"),
    stems("vnbotoes3.cpp", "kRecebidoDirect") + stems("vnbotoes3.cpp", "kRecebidoPair"),
    stems("vnbotoes3.cpp", "kPagoDirect") + stems("vnbotoes3.cpp", "kPagoPair"),
    stems("vnbotoes3.cpp", "kComissaoPagaDirect") + stems("vnbotoes3.cpp", "kComissaoPagaPair"),
    stems("vnbotoes3.cpp", "kComissaoPagarDirect") + stems("vnbotoes3.cpp", "kComissaoPagarPair"),
    stems("vnbotoes3.cpp", "kReceberPair"),
]
PREVIEW = stems("vnbotoes3.cpp", "kPreview")
# The navigation buttons of the preview toolbar: (look at rest, hover look).
NAVIGATION = {
    "previewprimeira": ((36, 36), (36, 36)), "previewultima": ((36, 36), (36, 36)),
    "previewtopo": ((38, 35), (38, 38)), "previewbaixo": ((38, 35), (38, 38)),
    "previewanterior": ((35, 35), (35, 35)), "previewposterior": ((35, 35), (35, 35)),
    "previewmenus": ((37, 37), (37, 38)), "previewmais": ((37, 37), (37, 38)),
}
VIDA = stems("vnbotoes3.cpp", "kVida")
F3 = stems("vnbotoes3.cpp", "kF3")
PAGAMENTO = stems("vnbotoes3.cpp", "kPagamento")
RELATO = ["RelatoPeqSair", "RelatoPeqSiga", "RelatoPeqImpressora", "RelatoSubmenMestre",
          "Relatosubmenuhelp"]


def tbotoes3():
    w = StackedSheet("tbotoes3", "control, preview, customer history, F3, payment and "
                                 "report-menu buttons.")
    w.tab("Botões Control")
    for group in CONTROL:
        row = []
        for stem in group:
            name = NAMES.get(stem, camel(stem) if crc(stem) % 2 else stem)
            row.append(Button(name, SMALL, SMALL_HOVER))
        w.panel(row)
    for caption, stems in [("Preview", PREVIEW), ("Vida do cliente", VIDA), ("F3", F3),
                           ("Pagamento caixa", PAGAMENTO)]:
        w.tab(caption)
        for colour in COLOURS:
            row = []
            for stem in stems:
                rest, hover = NAVIGATION.get(stem, (SMALL, SMALL_HOVER))
                overlay = stem == "previewpdf" and colour == "cinza"
                row.append(Button(themed_name("tbotoes3", stem, colour, NAMES), rest, hover,
                                  overlay=overlay))
            w.panel(row)
    w.tab("Relatorio")
    w.panel([Button(name, SMALL, SMALL_HOVER) for name in RELATO])
    return w.finish()
