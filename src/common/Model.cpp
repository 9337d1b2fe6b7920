/*
 * Holds the electrode catalogue, its lookups and the model's starting state. A type name becomes a
 * list position and the position a molar mass, both by the catalogue's order.
 */
#include "common/Model.h"

namespace korvalen {

// Inserting or moving a row shifts the list positions of other types.
const std::array<CatalogueEntry, CatalogueSize> ElectrodeCatalogue = {{
    {"Ag", 107.8682}, {"Ba", 137.327},   {"Br", 79.904},   {"Ca", 40.078},   {"Cd", 112.41},
    {"Cl", 35.4527},  {"ClO4", 99.4506}, {"CN", 26.0179},  {"CO3", 60.0094}, {"Cu", 63.546},
    {"F", 18.9984},   {"H", 1.0079},     {"Hg", 200.59},   {"I", 126.9044},  {"K", 39.0983},
    {"Na", 22.9898},  {"NH3", 17.03061}, {"NH4", 18.0386}, {"NO2", 46.0055}, {"NO3", 62.0049},
    {"OH", 17.00737}, {"Pb", 207.19},    {"S", 32.066},    {"SCN", 58.0819}, {"H (pH)", 1.0},
    {"Redox", 0.0},
}};

TempSensorMatrix DefaultTempMatrix()
{
    static constexpr float temps[] = {80, 70, 60, 50, 40, 30, 25, 20, 10, 0};
    // Readings rise as temperatures fall, so the rows run from 80 down to 0 to keep the readings
    // ascending.
    static constexpr float readings[] = {205.5f, 271.9f, 355.9f, 456.9f, 570.8f,
                                         688.7f, 745.8f, 799.6f, 894.0f, 966.8f};
    TempSensorMatrix m;
    m.TempMatrixCount = 10;
    for (int i = 0; i < 10; ++i) {
        m.TempMatrixTemps[i] = temps[i];
        m.TempMatrixReadings[i] = readings[i];
    }
    return m;
}

int TypeListPosition(const QString &type)
{
    if (type == QLatin1String("None"))
        return 0;
    for (int i = 0; i < CatalogueSize; ++i) {
        if (type == QLatin1String(ElectrodeCatalogue[i].Name))
            return i + 1;
    }
    return -1;
}

float MolarMassOfPosition(int position)
{
    // Also catches the -1 of an unknown name, which would index before the array.
    if (position < 1 || position > CatalogueSize)
        return 0.0f;
    return static_cast<float>(ElectrodeCatalogue[position - 1].MolarMass);
}

Model::Model()
{
    // Without this each matrix would start with a count of 0.
    for (auto &m : Matrices)
        m = DefaultTempMatrix();
}

} // namespace korvalen
