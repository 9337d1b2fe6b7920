-- The first schema: recordings, their channels, their records and the long view of the values.
-- Times are the recording machine's local stamps converted to instants; a value the file
-- writes as NA, N/A or Error is NULL.

CREATE TABLE recordings (
    id uuid PRIMARY KEY,
    host text NOT NULL,
    user_name text NOT NULL,
    file_path text NOT NULL,
    project text NOT NULL,
    analyst text NOT NULL,
    head_created timestamptz,
    channel_count smallint NOT NULL CHECK (channel_count BETWEEN 1 AND 8),
    received_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE recording_channels (
    recording uuid NOT NULL REFERENCES recordings (id),
    channel smallint NOT NULL CHECK (channel BETWEEN 1 AND 8),
    electrode text NOT NULL,
    serial_number text NOT NULL,
    reference text NOT NULL,
    reference_serial text NOT NULL,
    sensor smallint CHECK (sensor BETWEEN 1 AND 4),
    kind text NOT NULL CHECK (kind IN ('none', 'redox', 'ph', 'ion')),
    PRIMARY KEY (recording, channel)
);

CREATE TABLE records (
    recording uuid NOT NULL REFERENCES recordings (id),
    record integer NOT NULL,
    recorded_at timestamptz,
    comment text NOT NULL,
    mv_1 double precision,
    mv_2 double precision,
    mv_3 double precision,
    mv_4 double precision,
    mv_5 double precision,
    mv_6 double precision,
    mv_7 double precision,
    mv_8 double precision,
    ph_1 double precision,
    ph_2 double precision,
    ph_3 double precision,
    ph_4 double precision,
    ph_5 double precision,
    ph_6 double precision,
    ph_7 double precision,
    ph_8 double precision,
    ppm_1 double precision,
    ppm_2 double precision,
    ppm_3 double precision,
    ppm_4 double precision,
    ppm_5 double precision,
    ppm_6 double precision,
    ppm_7 double precision,
    ppm_8 double precision,
    mol_l_1 double precision,
    mol_l_2 double precision,
    mol_l_3 double precision,
    mol_l_4 double precision,
    mol_l_5 double precision,
    mol_l_6 double precision,
    mol_l_7 double precision,
    mol_l_8 double precision,
    temp_1 double precision,
    temp_2 double precision,
    temp_3 double precision,
    temp_4 double precision,
    temp_5 double precision,
    temp_6 double precision,
    temp_7 double precision,
    temp_8 double precision,
    received_at timestamptz NOT NULL DEFAULT clock_timestamp(),
    PRIMARY KEY (recording, record)
);

CREATE INDEX records_recorded_at ON records (recorded_at);

-- One row per record, channel in use and quantity its kind carries: mV always, pH for a pH
-- electrode, ppm and mol/l for an ion-selective one, °C where the channel has a sensor.
CREATE VIEW record_values AS
SELECT r.recording, r.record, r.recorded_at AS time, v.channel, v.quantity, v.value
FROM records r
CROSS JOIN LATERAL (VALUES
    (1, 'mV', r.mv_1), (1, 'pH', r.ph_1), (1, 'ppm', r.ppm_1),
    (1, 'mol/l', r.mol_l_1), (1, '°C', r.temp_1),
    (2, 'mV', r.mv_2), (2, 'pH', r.ph_2), (2, 'ppm', r.ppm_2),
    (2, 'mol/l', r.mol_l_2), (2, '°C', r.temp_2),
    (3, 'mV', r.mv_3), (3, 'pH', r.ph_3), (3, 'ppm', r.ppm_3),
    (3, 'mol/l', r.mol_l_3), (3, '°C', r.temp_3),
    (4, 'mV', r.mv_4), (4, 'pH', r.ph_4), (4, 'ppm', r.ppm_4),
    (4, 'mol/l', r.mol_l_4), (4, '°C', r.temp_4),
    (5, 'mV', r.mv_5), (5, 'pH', r.ph_5), (5, 'ppm', r.ppm_5),
    (5, 'mol/l', r.mol_l_5), (5, '°C', r.temp_5),
    (6, 'mV', r.mv_6), (6, 'pH', r.ph_6), (6, 'ppm', r.ppm_6),
    (6, 'mol/l', r.mol_l_6), (6, '°C', r.temp_6),
    (7, 'mV', r.mv_7), (7, 'pH', r.ph_7), (7, 'ppm', r.ppm_7),
    (7, 'mol/l', r.mol_l_7), (7, '°C', r.temp_7),
    (8, 'mV', r.mv_8), (8, 'pH', r.ph_8), (8, 'ppm', r.ppm_8),
    (8, 'mol/l', r.mol_l_8), (8, '°C', r.temp_8)
) AS v (channel, quantity, value)
JOIN recording_channels c ON c.recording = r.recording AND c.channel = v.channel
WHERE c.kind <> 'none'
  AND (v.quantity = 'mV'
       OR (v.quantity = 'pH' AND c.kind = 'ph')
       OR (v.quantity IN ('ppm', 'mol/l') AND c.kind = 'ion')
       OR (v.quantity = '°C' AND c.sensor IS NOT NULL));
