declare const __QM_VERSION__: string;
